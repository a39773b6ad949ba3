// Loading this module with every symbol bound at once fails.
extern "C" int HostNowhereDefined();

extern "C" __attribute__((visibility("default"))) int HostUnresolvedCall() { return HostNowhereDefined(); }
