/* Number formatter of the host layer: filled in by the double formatter work. */
#ifndef TAVSD_TAVHOST_FORMAT_H
#define TAVSD_TAVHOST_FORMAT_H
#endif
