#pragma once
// The two job-fee commands: "计算加工费..." opens the fee dialog on the job's code,
// "加工费数据库管理..." starts the fee program on its records.

#include <cstdint>
#include <string>

#include "JQ/workspace/engine/command_registry.h"

class CProfileHost;

namespace jq {

class CJQWedmView;

namespace command_id {
inline constexpr std::int32_t kFeeDialog = 32796;
inline constexpr std::int32_t kFeeDatabase = 33817;
}  // namespace command_id

// "/mdb -" and the browser of the profile (section "Settings", value "ie").
std::u16string FeeDatabaseParameter(CProfileHost* profile);

void RegisterFeeCommands(CommandRegistry& registry);

}  // namespace jq
