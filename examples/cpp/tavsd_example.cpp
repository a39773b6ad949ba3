// The C++ layer (tavsd/tavsd.hpp) at work: a counted use of the library, a
// context that destroys itself, namespace and name lookups, conversions by an
// attribute's datatype code and with the converters directly.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include <tavsd/version.h>
#include <tavsd/tavsd.hpp>

namespace {

// The texts here are ASCII; anything else is shown as '?'.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

int fail(const char* what, SDResult code) {
    std::fprintf(stderr, "%s failed: result %" PRId32 "\n", what, code);
    return 1;
}

// The example provider's palette schema, when it is installed: the colour
// attribute converts through the schema's own callbacks.
int showPalette(const tavsd::Context& context) {
    const auto ns = context.namespaceId(u"http://example.org/ns/palette");
    if (ns.code == SDERR_NOTFOUND) {
        std::printf("palette schema: not installed\n");
        return 0;
    }
    if (!ns) return fail("SDGetNamespaceId", ns.code);
    const auto swatch = context.elementId(ns.value, u"swatch");
    const auto colour = context.attributeId(ns.value, swatch.value, u"colour");
    if (!swatch || !colour) return fail("the palette's ids", swatch ? colour.code : swatch.code);

    uint32_t rgb = 0;
    if (SDResult code = context.attributeFromString(colour.value, u"#B7410E", &rgb); code != SD_OK)
        return fail("SDAttributeFromString", code);
    SDChar buffer[16];
    const auto text = context.attributeToString(colour.value, &rgb, buffer, 16);
    if (!text) return fail("SDAttributeToString", text.code);
    const auto name = context.name(colour.value);
    std::printf("palette schema: namespace %u, %s 0x%08" PRIX32 ", #B7410E is 0x%06" PRIX32 " and back \"%s\"\n",
                unsigned{ns.value}, narrow(name.value).c_str(), colour.value, rgb, narrow(text.text).c_str());
    return 0;
}

}  // namespace

int main() {
    std::printf("tavsd %s (TAVSD_VERSION %d)\n", TAVSD_VERSION_STRING, TAVSD_VERSION);

    tavsd::Library library;
    if (!library) return fail("SDInit", library.result());
    auto [created, context] = tavsd::Context::create();
    if (created != SD_OK) return fail("SDCreate", created);

    const auto xml = context.namespaceId(u"http://www.w3.org/XML/1998/namespace");
    const auto prefix = context.namespacePrefix(xml.value);
    if (!xml || !prefix) return fail("the XML namespace", xml ? prefix.code : xml.code);
    std::printf("XML namespace: index %u, prefix %s\n", unsigned{xml.value}, narrow(prefix.value.view()).c_str());
    if (int status = showPalette(context); status != 0) return status;

    const auto when = tavsd::parse(SDDateTimeFromString, u"2004-04-12T10:00:00-05:00");
    SDChar buffer[64];
    const auto whenText = tavsd::format(SDDateTimeToString, when.value, buffer);
    if (!when || !whenText) return fail("dateTime", when ? whenText.code : when.code);
    std::printf("dateTime: year %" PRId32 ", hours %" PRId32 ", timezone -%02" PRId32 ":%02" PRId32 ", back \"%s\"\n",
                when.value.date.year, when.value.time.hours, when.value.timeZone.hours, when.value.timeZone.minutes,
                narrow(whenText.text).c_str());

    const auto avogadro = tavsd::parse(SDDoubleFromString, u"6.02214076e23");
    const auto avogadroText = tavsd::format(SDDoubleToString, avogadro.value, buffer);
    std::printf("double: \"%s\"\n", narrow(avogadroText.text).c_str());

    // Results come back as codes: a bad character, and a buffer too small.
    const auto bad = tavsd::parse(SDIntFromString, u"12x");
    SDChar small[4];
    const auto tooSmall = tavsd::format(SDIntToString, -2147483647 - 1, small);
    std::printf("int \"12x\": result %" PRId32 ", value %" PRId32 "; -2147483648 in 4 units: result %" PRId32
                ", needs %" PRIu32 "\n",
                bad.code, bad.value, tooSmall.code, tooSmall.length);
    return 0;
}
