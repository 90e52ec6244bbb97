// The installer's setup list: every section grammar, for each purpose that reads it.

#include "Harnel/setup_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The raw bytes are taken as UTF-16LE text, one string shared by every pass below.
    const std::u16string text =
        wedm::Utf16LeToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    // Fixed system folders, so each run resolves the list's folder references against the same
    // paths.
    harnel::SystemFolders folders;
    folders.programFiles = u"/opt";
    folders.menu = u"/usr/share/applications";
    folders.desktop = u"/root/Desktop";
    folders.installFolder = u"/opt/JQ";
    // The same text is parsed once for each purpose, so every section grammar sees every input.
    for (harnel::ListPurpose purpose :
         {harnel::ListPurpose::Install, harnel::ListPurpose::Uninstall,
          harnel::ListPurpose::Payload}) {
        // A fresh list, result and log for each purpose keep one pass from seeing another's state.
        harnel::CListFile list;
        list.OpenText(text, u"Setup.LST");
        harnel::ParsedList parsed;
        harnel::RunLogLines log;
        harnel::ParseList(list, purpose, folders, parsed, log);
    }
    return 0;
}
