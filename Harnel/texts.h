/*
 * Holds the installer's user-facing texts as UTF-16 constants, together with Format, which fills
 * their "%s" and "%d" places from its arguments in order. Some texts are built in two steps. A
 * reason such as kArchiveBadName or kEntryLink is formatted first and then passed as the last "%s"
 * of kArchiveBroken or kEntryRefused. The tests compare against the finished strings, so changing
 * a wording changes what they expect.
 */
#pragma once
// The installer's texts, and the small formatter that fills their "%s" and "%d" places.

#include <string>
#include <string_view>

namespace harnel {

// Messages.
inline constexpr std::u16string_view kRegistryFailed = u"写入注册表时发生错误，安装可能不可用！";
inline constexpr std::u16string_view kLinkFailed =
    u"为程序创建快捷方式时发生错误，安装可能不可用！";
inline constexpr std::u16string_view kCopyFailed = u"复制文件%s时发生错误，安装可能不可用！";
inline constexpr std::u16string_view kListMissing = u"丢失安装记录文件，操作无法进行！";
inline constexpr std::u16string_view kBadFolder = u"非法安装文件夹! ";
inline constexpr std::u16string_view kAlreadyInstalled =
    u"目标安装已经存在，建议先卸载或删除目标文件夹后再继续安装! ";
inline constexpr std::u16string_view kOldInstanceRunning =
    u"一个旧的安装实例正在运行，请在关闭旧安装实例后再继续! ";
inline constexpr std::u16string_view kInstalled = u"已成功安装《%s》。  ";
inline constexpr std::u16string_view kUninstalled = u"已成功卸载《%s》。  ";
inline constexpr std::u16string_view kAskRestart = u"安装完成，要现在就重新启动电脑吗？";

// Our own: refusals of unsafe input.
inline constexpr std::u16string_view kListLineTooLong =
    u"安装列表%s第%d行超过2047个字符，操作无法进行！";
// The first "%s" takes the archive's file name and the second takes one of the kArchive... reasons
// below. For example, item 3 with a bad name gives "安装包PlugDat.bin已损坏：第3项的文件名不合法。…".
inline constexpr std::u16string_view kArchiveBroken =
    u"安装包%s已损坏：%s。安装没有完成，安装包已保留！";
inline constexpr std::u16string_view kArchiveEndNotIncreasing = u"第%d项的结束位置没有向后";
inline constexpr std::u16string_view kArchiveEndPastFile = u"第%d项的结束位置超出文件末尾";
inline constexpr std::u16string_view kArchiveNameUnended = u"第%d项的文件名没有结束符";
inline constexpr std::u16string_view kArchiveHeaderCut = u"第%d项的头部不完整";
inline constexpr std::u16string_view kArchiveBadName = u"第%d项的文件名不合法";
inline constexpr std::u16string_view kArchiveWriteFailed = u"无法写入文件%s";
inline constexpr std::u16string_view kArchiveUnreadable =
    u"无法读取安装包%s：%s。安装没有完成，安装包已保留！";
inline constexpr std::u16string_view kUnreadableFolder = u"它是一个文件夹";
inline constexpr std::u16string_view kUnreadableNotFile = u"它不是普通文件";
inline constexpr std::u16string_view kUnreadableNoPermission = u"没有读取权限";
inline constexpr std::u16string_view kUnreadableFailed = u"读取失败";
// Its four places take, in order, the archive name, the item number, the entry name as written in
// the archive, and a kEntry... reason that already holds the full path.
inline constexpr std::u16string_view kEntryRefused =
    u"安装包%s的第%d项“%s”不能安装：%s。安装没有完成，安装包已保留！";
inline constexpr std::u16string_view kEntryLink = u"%s是符号链接";
inline constexpr std::u16string_view kEntryNotFolder = u"%s不是文件夹";
inline constexpr std::u16string_view kEntryFolder = u"%s是一个文件夹";
inline constexpr std::u16string_view kEntryNotFile = u"%s不是普通文件";
inline constexpr std::u16string_view kEntryFileAndFolder = u"%s在安装包里既是文件又是文件夹";
inline constexpr std::u16string_view kEntryRecordFolder = u"安装记录文件夹%s只由安装程序写入";
inline constexpr std::u16string_view kEntryInstallerFile = u"不能替换安装程序自己的文件%s";
inline constexpr std::u16string_view kUnpackNotWritten =
    u"无法写入文件%s。安装没有完成，安装包已保留！";
inline constexpr std::u16string_view kRecordNotWritten =
    u"无法更新安装记录%s。安装没有完成，安装包已保留！";
inline constexpr std::u16string_view kUninstallIncomplete =
    u"《%s》没有完全卸载，以下文件或文件夹未能删除：\n%s";
inline constexpr std::u16string_view kMoreLeft = u"……共%d项";
inline constexpr std::u16string_view kRecordNotTrusted =
    u"安装记录文件不属于系统管理员或可被他人修改，操作无法进行！";

// The packer's messages.
inline constexpr std::u16string_view kPackBadName =
    u"文件名“%s”不能作为安装包的项名：含有控制字符或盘符，或有空的、“.”或“..”的路径部分";
inline constexpr std::u16string_view kPackNameTooLong =
    u"文件名“%s”的ANSI形式有%d字节，安装包的项名最多63字节";
inline constexpr std::u16string_view kPackNameNotAnsi = u"文件名“%s”不能用ANSI代码页表示";
inline constexpr std::u16string_view kPackTooLarge = u"安装包超过4GB，放不下“%s”";
inline constexpr std::u16string_view kPackMissingList = u"无法读取%s：文件夹里必须有这个安装列表";
inline constexpr std::u16string_view kPackUnreadable = u"无法读取%s";
inline constexpr std::u16string_view kPackSkippedLink =
    u"已跳过%s：它是符号链接，安装包只带普通文件";
inline constexpr std::u16string_view kPackSkippedOther = u"已跳过%s：它不是普通文件";

// Install log lines (the list box of each run).
inline constexpr std::u16string_view kLogSkipped = u"跳过（本系统无此项）：%s";
inline constexpr std::u16string_view kLogRefused = u"已拒绝（路径不在允许的文件夹内）：%s";
inline constexpr std::u16string_view kLogNotPlain = u"已拒绝（目标是符号链接或不是普通文件）：%s";
inline constexpr std::u16string_view kLogLeft = u"未能删除：%s";

// Status texts.
inline constexpr std::u16string_view kStatusCopying = u"正在复制文件 %s";
inline constexpr std::u16string_view kStatusUnpacking = u"正在解压文件 %s";
inline constexpr std::u16string_view kStatusRegistry = u"正在写入注册表";
inline constexpr std::u16string_view kStatusLinks = u"正在创建快捷方式";
inline constexpr std::u16string_view kStatusDeletingFile = u"正在删除文件 %s";
inline constexpr std::u16string_view kStatusDeletingKeys = u"正在删除注册表项";
inline constexpr std::u16string_view kStatusDeletingLinks = u"正在删除快捷方式";
inline constexpr std::u16string_view kStatusDeletingFolder = u"正在删除文件夹 %s";

// Fills "%s" places from texts and "%d" places from numbers, in order.
template <typename... Args>
std::u16string Format(std::u16string_view pattern, const Args&... args);

namespace detail {
// The ToText overloads turn each Format argument into text. Strings are copied, and int is widened
// to long long so that one out-of-line conversion serves both.
inline std::u16string ToText(std::u16string_view text) {
    return std::u16string(text);
}
inline std::u16string ToText(const std::u16string& text) {
    return text;
}
inline std::u16string ToText(const char16_t* text) {
    return text;
}
std::u16string ToText(long long number);
inline std::u16string ToText(int number) {
    return ToText(static_cast<long long>(number));
}
std::u16string FillNext(std::u16string_view pattern, size_t& from, const std::u16string& value);
}  // namespace detail

// The comma fold calls FillNext once per argument, left to right. The pattern after the last
// filled place is then appended. For example, Format(u"第%d项“%s”", 3, u"x") gives "第3项“x”".
// Arguments beyond the places are dropped, and places beyond the arguments stay in the output as
// literal "%s" or "%d".
template <typename... Args>
std::u16string Format(std::u16string_view pattern, const Args&... args) {
    std::u16string out;
    size_t from = 0;
    ((out += detail::FillNext(pattern, from, detail::ToText(args))), ...);
    out += pattern.substr(std::min(from, pattern.size()));
    return out;
}

// Every occurrence of what replaced by with.
std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with);

}  // namespace harnel
