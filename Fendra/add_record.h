#pragma once
// Add mode: the job the main program handed over becomes one record of its customer.

#include <cstdint>
#include <functional>
#include <string_view>

#include "Fendra/fee_store.h"

namespace fendra {

enum class AddOutcome { kAdded, kNameTooShort, kFailed };

inline constexpr char16_t kAddFailedText[] = u"记录添加失败！";
inline constexpr char16_t kAddedText[] = u"记录添加成功！";
inline constexpr char16_t kNameMissingText[] = u"用户单位不能为空！";
inline constexpr char16_t kAddCaption[] = u"添加记录";
inline constexpr char16_t kMethodChangeQuestion[] =
    u"当前用户已存在，但加工费计算方法与当前选择不同，  \n要删除该用户记录，重建一个新的数据表吗？";

// Reads the block of that sequence number and stores its record; confirm is asked before a
// known customer changes its fee method.
AddOutcome AddHandedOverJob(FeeStore& store, uint32_t sequence,
                            const std::function<bool()>& confirm,
                            std::string_view mappingName = wedm::fee::kFeeMappingName);

}  // namespace fendra
