// Provider discovery and loading on the first SDInit: scan order, what is
// passed over and why, the record rules, the tables' first capacities and
// growth, and the limit on full names.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "registry_fixture.h"

namespace registry_test {
namespace {

using tavsd::internal::ProbeOutcome;
using tavsd::internal::ProviderOutcome;
using tavsd::internal::SchemaRule;

using ScanTest = RegistryTest;

// The file names sort differently from the order in which the providers are added: provider_two
// goes in second but is named libsd1_two.so, so its schemas 20 and 21 must come before
// provider_one's 10. A scan that followed creation order would start with 10.
TEST_F(ScanTest, LoadsProvidersInNameOrderAndRecordsInIndexOrder) {
    InstallDirectory install;
    const std::string one = install.addProvider("provider_one", "libsd2_one.so");
    const std::string two = install.addProvider("provider_two", "libsd1_two.so");
    const std::string three = install.addProvider("provider_three", "libsd3_three.so");
    install.addProvider("provider_one", "elsewhere.so");  // does not match the pattern
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    ASSERT_EQ(SDInit(), SD_OK);
    tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->refCount, 1);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{20, 21, 10, 30, 31, 32}));
    ASSERT_EQ(registry->moduleCount, 3u);
    const std::string inOrder[] = {two, one, three};
    for (uint32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(inOrder[index]);
        const SDModuleEntry& entry = registry->modules[index].entry;
        ASSERT_NE(entry.library, nullptr);
        // The stored entry points are looked up again through the entry's own handle, which ties
        // each function pair to the library in the same slot and not just to some loaded provider.
        EXPECT_EQ(reinterpret_cast<void*>(entry.getSchemaCount), dlsym(entry.library, "SDGetSchemaCount"));
        EXPECT_EQ(reinterpret_cast<void*>(entry.getSchemaInfo), dlsym(entry.library, "SDGetSchemaInfo"));
        EXPECT_TRUE(isLoaded(inOrder[index]));
    }
    // Each record is owned by the module slot that supplied it.
    const uint64_t owners[] = {registry->modules[0].serial, registry->modules[0].serial, registry->modules[1].serial,
                               registry->modules[2].serial, registry->modules[2].serial, registry->modules[2].serial};
    // The six owners follow from the schema counts in load order: two records from the first slot,
    // one from the second, three from the third.
    for (uint32_t index = 0; index < 6; ++index) EXPECT_EQ(registry->schemas[index]->owner, owners[index]);
    // Were the first two serials equal, the owner loop above could not tell a record of one module
    // from a record of the other.
    EXPECT_EQ(registry->modules[0].serial == registry->modules[1].serial, false);

    // The scan works on a folder other than the current one, so this catches a change of directory
    // that was not undone by the time SDInit returned.
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);

    // refCount was 1, so this one call ends the registry and must also unload the three libraries.
    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    for (const std::string& path : inOrder) EXPECT_FALSE(isLoaded(path)) << path;
}

TEST_F(ScanTest, NoProviderGivesEmptyTables) {
    for (bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "empty folder" : "missing folder");
        InstallDirectory install;
        // Overrides the value the InstallDirectory constructor has just set. Its destructor
        // restores the setting from before the object, so nothing has to be undone here.
        if (!folderExists) setenv("TAVSD_INSTALL_DIR", (install.path() + "missing/").c_str(), 1);
        ASSERT_EQ(SDInit(), SD_OK);
        tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
        EXPECT_EQ(registry->refCount, 1);
        // With nothing to store, neither table is allocated; the blocks stay null instead of
        // getting their first capacity of 16.
        EXPECT_EQ(registry->moduleBlock, nullptr);
        EXPECT_EQ(registry->schemaBlock, nullptr);
        EXPECT_EQ(registry->moduleCount + registry->schemaCount, 0u);
        SDDeInit();
    }
}

TEST_F(ScanTest, PassesOverFilesThatAreNoUsableProvider) {
    InstallDirectory install;
    install.addFile("libsd1_text.so", "not a library\n");
    const std::string countOnly = install.addProvider("provider_count_only", "libsd2_count_only.so");
    // The link's own name matches the pattern, so the scan does find it; the failure comes when
    // its target is opened.
    install.addSymlink("libsd3_dangling.so", install.path() + "nothing-here.so");
    install.addProvider("provider_one", "libsd4_one.so");
    install.addProvider("provider_none", "libsd5_none.so");
    // The watch has to exist before SDInit, since its constructor installs the observer that the
    // scan reports to.
    ScanWatch watch;

    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{10});
    EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 2u);  // one, and none with no schemas
    EXPECT_FALSE(isLoaded(countOnly));

    // Passed-over files are reported as well, so five probes stand against two modules. The size
    // is asserted first because the loop and the detail checks index into the vector.
    ASSERT_EQ(watch.files.size(), 5u);
    const struct {
        const char* name;
        ProbeOutcome outcome;
    } expected[] = {
        {"libsd1_text.so", ProbeOutcome::NotALibrary},    {"libsd2_count_only.so", ProbeOutcome::MissingEntryPoint},
        {"libsd3_dangling.so", ProbeOutcome::CannotOpen}, {"libsd4_one.so", ProbeOutcome::Loaded},
        {"libsd5_none.so", ProbeOutcome::Loaded},
    };
    for (size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(expected[index].name);
        EXPECT_EQ(watch.files[index].name, expected[index].name);
        EXPECT_EQ(watch.files[index].outcome, expected[index].outcome);
    }
    EXPECT_FALSE(watch.files[0].detail.empty()) << "the loader's message";
    // For a missing entry point the detail is the symbol's name. This provider exports
    // SDGetSchemaCount alone, so the other name is the one reported.
    EXPECT_EQ(watch.files[1].detail, "SDGetSchemaInfo");
    // A finish is reported just for the two files whose probe ended in Loaded; the three rejected
    // by the probe have none. A provider with zero schemas still counts as Kept.
    EXPECT_EQ(watch.finished, (std::vector<ProviderOutcome>{ProviderOutcome::Kept, ProviderOutcome::Kept}));
    SDDeInit();
}

TEST_F(ScanTest, ProviderPatternComesFromTheHost) {
    InstallDirectory install;
    install.addProvider("provider_one", "libsd1_one.so");
    install.addProvider("provider_two", "schemas-two.so");
    // The host's pattern replaces the default instead of adding to it: libsd1_one.so, which the
    // default would load, is now left out.
    setenv("TAVSD_PROVIDER_PATTERN", "schemas-*.so", 1);
    const SDResult result = SDInit();
    // Unset before the assertion, because a failing ASSERT returns from the test at once and would
    // leave the pattern set for later tests.
    unsetenv("TAVSD_PROVIDER_PATTERN");
    ASSERT_EQ(result, SD_OK);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{20, 21}));
    SDDeInit();
}

// A pattern is a file-name pattern of the install directory: one that
// could name files elsewhere finds nothing, not even the files it would match
// inside the directory.
TEST_F(ScanTest, PatternsThatNameOtherFoldersFindNothing) {
    InstallDirectory install;
    install.addProvider("provider_one", "libsd1_one.so");
    std::filesystem::create_directory(install.path() + "sub");
    install.addProvider("provider_two", "sub/libsd2_two.so");
    // The path ends with a slash, so the search starts one character before it:
    // "/tmp/tavsd-registry-abc123/" yields "tavsd-registry-abc123/", with the closing slash kept
    // for the pattern built below.
    const std::string folderName = install.path().substr(install.path().rfind('/', install.path().size() - 2) + 1);
    // As plain globs, the first would reach the provider in sub, and the second and third would
    // lead back to libsd1_one.so by way of a parent folder. The fourth has two dots but no slash.
    // The forty stars have neither and would match any ordinary name, yet must find nothing too.
    for (const std::string& pattern : std::vector<std::string>{"sub/libsd*.so", "../" + folderName + "libsd*.so",
                                                               "*/../libsd*.so", "..libsd*.so", std::string(40, '*')}) {
        SCOPED_TRACE(pattern);
        setenv("TAVSD_PROVIDER_PATTERN", pattern.c_str(), 1);
        const SDResult result = SDInit();
        unsetenv("TAVSD_PROVIDER_PATTERN");
        // A refused pattern is not an error for the host: SDInit succeeds with empty tables, just
        // as it does for an empty folder.
        ASSERT_EQ(result, SD_OK);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 0u);
        EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{});
        SDDeInit();
    }
    // The function returns null for a usable pattern and a non-null result for a refused one. Two
    // adjacent dots are enough for refusal, even inside a name such as "x..y".
    for (const char* refused : {"", "a/b", "..", "x..y"})
        EXPECT_NE(tavsd::internal::providerPatternProblem(refused), nullptr);
    // Single dots are fine, be they leading or repeated with other characters between them, and so
    // are the wildcards ? and [a-z].
    for (const char* plain : {"libsd*.so", ".libsd?.so", "lib[a-z].so.1"}) {
        EXPECT_EQ(tavsd::internal::providerPatternProblem(plain), nullptr) << plain;
    }
}

// The probe loads by the absolute name and leaves the process's current
// directory alone, also while the provider's own code runs.
TEST_F(ScanTest, ProbeKeepsTheCurrentDirectory) {
    InstallDirectory install;
    const std::string provider = install.addProvider("provider_records_directory", "libsd1_dir.so");
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{80});
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so this reads the copy
    // SDInit loaded. A fresh load would run the constructor now and record the directory of this
    // call instead.
    void* library = dlopen(provider.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto loadedIn = reinterpret_cast<const char* (*)()>(dlsym(library, "ProviderLoadedIn"));
    ASSERT_NE(loadedIn, nullptr);
    // The provider's constructor stored this text while the library was being loaded, so a
    // directory changed for the load and restored afterwards would still show up here.
    EXPECT_STREQ(loadedIn(), current);
    // Gives back the reference taken by dlopen above; while it was held, SDDeInit could not unload
    // the library.
    dlclose(library);
    SDDeInit();
}

// A provider that claims more schemas than a module may have is passed over
// without being asked for one; the scan goes on.
TEST_F(ScanTest, ProviderClaimingTooManySchemasIsPassedOver) {
    InstallDirectory install;
    const std::string greedy = install.addProvider("provider_claims_all", "libsd1_all.so");
    install.addProvider("provider_one", "libsd2_one.so");
    ScanWatch watch;
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{10});
    EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 1u);
    EXPECT_TRUE(watch.judged.size() == 1 && watch.judged[0].first == 0) << "no record of the greedy one is asked";
    // The greedy provider passes the probe and is turned down only after its count is known, so it
    // gets a finish of its own, ahead of provider_one's because its name sorts first.
    EXPECT_EQ(watch.finished, (std::vector<ProviderOutcome>{ProviderOutcome::TooManySchemas, ProviderOutcome::Kept}));
    EXPECT_FALSE(isLoaded(greedy));
    SDDeInit();
}

// The host may register the very pair the scan loaded; deregistering it
// takes back the host's entry only, never the scanned provider.
TEST_F(ScanTest, DeregistrationLeavesScannedProviders) {
    InstallDirectory install;
    const std::string provider = install.addProvider("provider_one", "libsd1_one.so");
    ASSERT_EQ(SDInit(), SD_OK);
    void* library = dlopen(provider.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto count = reinterpret_cast<SDGetSchemaCountFn>(dlsym(library, "SDGetSchemaCount"));
    auto info = reinterpret_cast<SDGetSchemaInfoFn>(dlsym(library, "SDGetSchemaInfo"));
    // The registry holds its own reference to the library, so both function pointers stay valid
    // after this close, until SDDeInit.
    dlclose(library);

    // The pair is already in the module table through the scan, but deregistration looks only for
    // entries the host registered, so it finds none.
    EXPECT_EQ(SDDeRegisterModule(count, info), SDERR_NOTFOUND);
    ASSERT_EQ(SDRegisterModule(count, info), SD_OK);
    // The same pair is accepted as a second module, and its schema 10 is listed twice.
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 10}));
    EXPECT_EQ(SDDeRegisterModule(count, info), SD_OK);
    EXPECT_EQ(SDDeRegisterModule(count, info), SDERR_NOTFOUND);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{10});
    ASSERT_EQ(tavsd::internal::currentRegistry()->moduleCount, 1u);
    // The library handle shows that the remaining slot is the scanned one and that the host's
    // entry was the one removed.
    EXPECT_NE(tavsd::internal::currentRegistry()->modules[0].entry.library, nullptr);
    EXPECT_TRUE(isLoaded(provider));
    SDDeInit();
    EXPECT_FALSE(isLoaded(provider));
}

TEST_F(ScanTest, RecordsThatBreakARuleArePassedOver) {
    InstallDirectory install;
    install.addProvider("provider_rules", "libsd_rules.so");
    ScanWatch watch;
    ASSERT_EQ(SDInit(), SD_OK);

    // The complete first and last records, and the one whose getNodeInfo alone is null.
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{40, 59, 41}));
    // The list is in index order and has 20 entries: a complete record, 18 altered ones and
    // another complete one. Altered records are numbered 41 + index, so the accepted one at index
    // 18 is 59, while the last record is 41.
    const SchemaRule expected[] = {
        SchemaRule::Accepted,
        SchemaRule::NoNamespaceNumber,  // namespaceNumber 0
        SchemaRule::NoUri,              // uriLength 0
        SchemaRule::UriLengthWrong,     // uriLength shorter than the text
        SchemaRule::UriLengthWrong,     // uri without a zero
        SchemaRule::DtdLengthWrong,     // dtdLength longer than the text
        SchemaRule::DtdLengthWrong,     // dtd without a zero
        SchemaRule::PrefixLengthWrong,  // prefixLength shorter than the text
        SchemaRule::PrefixLengthWrong,  // prefix without a zero
        SchemaRule::NoNodeFactory,      // first word
        SchemaRule::NoNodeFactory,      // second word
        SchemaRule::NoGetNameFromId,
        SchemaRule::NoGetElementIdFromName,
        SchemaRule::NoGetAttributeIdFromName,
        SchemaRule::NoAttributeFromString58,
        SchemaRule::NoAttributeFromString59,
        SchemaRule::NoAttributeToString58,
        SchemaRule::NoAttributeToString59,
        SchemaRule::Accepted,  // getNodeInfo null
        SchemaRule::Accepted,
    };
    ASSERT_EQ(watch.judged.size(), std::size(expected));
    for (uint32_t index = 0; index < std::size(expected); ++index) {
        SCOPED_TRACE(index);
        // Indexes must arrive without a gap, which shows that a refused record does not stop the
        // provider from being asked for the next.
        EXPECT_EQ(watch.judged[index].first, index);
        EXPECT_EQ(watch.judged[index].second, expected[index]);
    }
    EXPECT_STREQ(tavsd::internal::schemaRuleText(SchemaRule::NoUri), "uriLength is 0");
    SDDeInit();
}

TEST_F(ScanTest, TablesStartAtSixteenAndDouble) {
    {
        InstallDirectory install;
        install.addProvider("provider_three", "libsd_three.so");
        ASSERT_EQ(SDInit(), SD_OK);
        // Three schemas from one module are enough to allocate both tables, each at its first
        // capacity of 16.
        EXPECT_EQ(tavsd::internal::currentRegistry()->schemaCapacity, 16u);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCapacity, 16u);
        SDDeInit();
    }
    {
        InstallDirectory install;
        install.addProvider("provider_seventeen", "libsd_seventeen.so");
        ASSERT_EQ(SDInit(), SD_OK);
        EXPECT_EQ(tavsd::internal::currentRegistry()->schemaCount, 17u);
        // The seventeenth record no longer fits in 16 places, so the table doubles once to 32.
        EXPECT_EQ(tavsd::internal::currentRegistry()->schemaCapacity, 32u);
        // The numbers run from 100, so the record at index 16 is 116; it is the one that made the
        // table grow.
        EXPECT_EQ(schemaNumbers().back(), 116);
        SDDeInit();
    }
    {
        InstallDirectory install;
        // Seventeen files, libsd_a.so to libsd_q.so, each make a module without schemas, so the
        // module table grows by itself.
        for (char letter = 'a'; letter < 'a' + 17; ++letter) {
            install.addProvider("provider_none", std::string("libsd_") + letter + ".so");
        }
        ASSERT_EQ(SDInit(), SD_OK);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 17u);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCapacity, 32u);
        SDDeInit();
    }
}

TEST_F(ScanTest, FullNameMustFitTwoHundredFiftySixUnits) {
    InstallDirectory install;
    // "libsd" + filler + ".so" after the folder: 255 characters load, 256 do not.
    const size_t filler = 255 - install.path().size() - 8;
    // The fixed parts take 5 + 3 = 8 characters. With a 27-character folder the filler is 255 - 27
    // - 8 = 220, and the full name plus its terminating zero fills exactly 256 units.
    const std::string fits = "libsd" + std::string(filler, 'a') + ".so";
    const std::string tooLong = "libsd" + std::string(filler + 1, 'b') + ".so";
    ASSERT_EQ((install.path() + fits).size(), 255u);
    install.addProvider("provider_one", fits);
    install.addProvider("provider_two", tooLong);
    ScanWatch watch;

    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{10});
    // Asserted before the dereference below, as file() returns null for a name the scan never
    // reported.
    ASSERT_NE(watch.file(tooLong), nullptr);
    EXPECT_EQ(watch.file(tooLong)->outcome, ProbeOutcome::NameTooLong);
    SDDeInit();
}

}  // namespace
}  // namespace registry_test
