#pragma once
// A 3B job handed over as the main program hands it to a link program it starts: the block
// in the run-time folder under a key of the test's own; the program's parameter for it.

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "wedm/code_handoff.h"

namespace vostel::testing_support {

inline std::u16string HandOverJobFile(const std::vector<wedm::handoff::Record>& records) {
    wedm::handoff::Block block;
    block.senderPath = u"/usr/lib/trevan/JQ";
    block.codeKind = 3;
    block.records = records;
    const std::string key = std::to_string(getpid()) + ".9";
    const auto bytes = wedm::handoff::WriteBlock(block, wedm::handoff::Form::kFile);
    std::ofstream(wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(key), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return wedm::handoff::MakeParameter(wedm::handoff::Source::kFile, key);
}

}  // namespace vostel::testing_support
