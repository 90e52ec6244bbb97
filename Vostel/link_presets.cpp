/*
 * Keeps an in-memory list of named presets that mirrors the database table, with menu ids counting
 * up from kFirstPresetId. OpenLinkDatabase clears the list, then LoadPresets reads rows through
 * ReadPresetRecord. SavePreset and DeletePreset change the table first and then bring the list in
 * line. FieldsOf decides which mode-specific fields a preset keeps, and reading, loading and
 * matching all follow it, while saving writes every field.
 */
#include "Vostel/link_presets.h"

#include <algorithm>

#include "Tessik/ado_database.h"
#include "platform/folders.h"

namespace vostel {
namespace {

constexpr char16_t kTable[] = u"vostel";

// Which mode-specific pairs a mode keeps: an/cn in answer and synchronous mode, width/space in
// synchronous and serial mode, timeout/answer in answer and serial mode.
struct ModeFields {
    bool anCn, widthSpace, timeoutAnswer;
};

ModeFields FieldsOf(int type) {
    return {type == kAnswerMode || type == kSynchronousMode,
            type == kSynchronousMode || type == kSerialMode,
            type == kAnswerMode || type == kSerialMode};
}

// Keeps at most kPresetTextLength (19) characters, and a shorter text comes back whole.
std::u16string Cut(const std::u16string& text) {
    return text.substr(0, kPresetTextLength);
}

// Copies only the fields every mode keeps, so the port, comDevice and the mode-specific pairs are
// left to the caller.
void CopyCommon(const LinkSettings& from, LinkSettings& to) {
    to.pause2 = from.pause2;
    to.stop2 = from.stop2;
    to.type = from.type;
    to.zero = from.zero;
    to.realTime = from.realTime;
    to.date = from.date;
    to.mode = from.mode;
    to.pause = from.pause;
    to.stop = from.stop;
    to.fill = from.fill;
    to.count = from.count;
    to.line = from.line;
    to.idle = from.idle;
    to.d = from.d;
}

bool CommonEqual(const LinkSettings& a, const LinkSettings& b) {
    return a.pause2 == b.pause2 && a.stop2 == b.stop2 && a.type == b.type && a.zero == b.zero &&
           a.realTime == b.realTime && a.date == b.date && a.mode == b.mode && a.pause == b.pause &&
           a.stop == b.stop && a.fill == b.fill && a.count == b.count && a.line == b.line &&
           a.idle == b.idle && a.d == b.d;
}

uint8_t ByteOf(CAdoDatabase& db, const char16_t* field) {
    return static_cast<uint8_t>(db.GetCollect(field).ToLong());
}

int32_t LongOf(CAdoDatabase& db, const char16_t* field) {
    return db.GetCollect(field).ToLong();
}

}  // namespace

// Starts from LinkSettings' defaults but zeroes date, line, answer and port, so any of these that
// a mode does not read stays 0 rather than taking the struct default.
LinkSettings ZeroedSettings() {
    LinkSettings s;
    s.date = 0;
    s.line = 0;
    s.answer = 0;
    s.port = 0;
    return s;
}

// Any mode other than synchronous or serial falls to the answer-mode settings. For serial,
// SerialConfigOf reads these as 9600 baud, 8 data bits, no parity and one stop bit, and
// LineTerminator(3) gives CR LF.
LinkSettings BuiltInSettings(int mode) {
    LinkSettings s = ZeroedSettings();
    switch (mode) {
        case kSynchronousMode:
            s.type = kSynchronousMode;
            s.date = 1;
            s.line = 32;
            s.width = s.space = 100;
            break;
        case kSerialMode:
            s.type = kSerialMode;
            s.date = 2;  // no parity
            s.line = 8;
            s.fill = 3;  // CR LF
            s.timeout = 9600;
            break;
        default:
            s.type = kAnswerMode;
            s.date = 1;
            s.answer = 1;
            s.line = 64;
            s.an = s.cn = s.timeout = 100;
            break;
    }
    return s;
}

// For example, two answer-mode settings that differ only in width match, because answer mode keeps
// no width, but a difference in an makes them unequal.
bool PresetMatches(const LinkSettings& preset, const LinkSettings& current) {
    if (!CommonEqual(preset, current))
        return false;
    const ModeFields kept = FieldsOf(preset.type);
    if (kept.anCn && (preset.an != current.an || preset.cn != current.cn))
        return false;
    if (kept.widthSpace && (preset.width != current.width || preset.space != current.space)) {
        return false;
    }
    if (kept.timeoutAnswer &&
        (preset.timeout != current.timeout || preset.answer != current.answer)) {
        return false;
    }
    return true;
}

// The list and the id counter are reset before the open is tried, so a failed open leaves no
// presets.
int LinkPresets::OpenLinkDatabase(const std::filesystem::path& databaseFile) {
    nextId_ = kFirstPresetId;
    items_.clear();
    if (!db_->Open(databaseFile.u16string().c_str(), u""))
        return 0;
    return LoadPresets();
}

int LinkPresets::OpenLinkDatabase() {
    const std::filesystem::path file = wedm::DataFilePath("info.mdb");
    if (file.empty())
        return 0;
    return OpenLinkDatabase(file);
}

int LinkPresets::LoadPresets() {
    tableEmpty_ = false;
    if (!db_->OpenSet(kTable)) {
        // An empty table still opens a set that would take a first row; a missing one not.
        tableEmpty_ = db_->AddNew() != 0;
        db_->CloseSet();
        return 0;
    }
    // Reading stops at the first row without a name, and later rows are not loaded. The result is
    // 1 even when no row was read.
    do {
        if (!ReadPresetRecord())
            break;
    } while (db_->MoveNext());
    db_->CloseSet();
    return 1;
}

int LinkPresets::ReadPresetRecord() {
    const std::u16string name = db_->GetCollectString(u"name");
    if (name.empty())
        return 0;
    // Starts zeroed, so the pairs this row's mode does not keep stay 0 even when their columns
    // hold values.
    LinkSettings item = ZeroedSettings();
    item.pause2 = Cut(db_->GetCollectString(u"pause2"));
    item.stop2 = Cut(db_->GetCollectString(u"stop2"));
    item.type = ByteOf(*db_, u"type");
    item.date = ByteOf(*db_, u"date");
    item.zero = ByteOf(*db_, u"0");
    item.realTime = ByteOf(*db_, u"true");
    item.mode = ByteOf(*db_, u"mode");
    item.line = LongOf(*db_, u"line");
    item.pause = LongOf(*db_, u"pause");
    item.stop = LongOf(*db_, u"stop");
    item.fill = LongOf(*db_, u"fill");
    item.count = LongOf(*db_, u"count");
    const ModeFields kept = FieldsOf(item.type);
    if (kept.anCn) {
        item.an = LongOf(*db_, u"an");
        item.cn = LongOf(*db_, u"cn");
    }
    if (kept.widthSpace) {
        item.width = LongOf(*db_, u"width");
        item.space = LongOf(*db_, u"space");
    }
    if (kept.timeoutAnswer) {
        item.timeout = LongOf(*db_, u"timeout");
        item.answer = ByteOf(*db_, u"answer");
    }
    item.idle = LongOf(*db_, u"idle");
    item.d = LongOf(*db_, u"d");
    Append(name, item);
    return 1;
}

// Ids only grow, so an id freed by DeletePreset is not reused before the next OpenLinkDatabase.
// The returned reference holds only until items_ grows again.
PresetItem& LinkPresets::Append(const std::u16string& name, const LinkSettings& data) {
    items_.push_back({nextId_++, name, data});
    items_.back().data.port = 0;
    items_.back().data.comDevice.clear();
    return items_.back();
}

// Returns the first match. Returning 0 can mean not found because ids start at kFirstPresetId, and
// Item(0) then gives nullptr.
int LinkPresets::FindPresetItem(std::u16string_view name) const {
    for (const PresetItem& item : items_) {
        if (item.name == name)
            return item.id;
    }
    return 0;
}

const PresetItem* LinkPresets::Item(int id) const {
    for (const PresetItem& item : items_) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// On a hit, current keeps its port, comDevice and the pairs the preset's mode does not keep, and
// unnamed is left as it was.
void LinkPresets::LoadPreset(std::u16string& name, LinkSettings& current) {
    const PresetItem* item = Item(FindPresetItem(name));
    if (item) {
        const LinkSettings& p = item->data;
        CopyCommon(p, current);
        const ModeFields kept = FieldsOf(p.type);
        if (kept.anCn)
            current.an = p.an, current.cn = p.cn;
        if (kept.widthSpace)
            current.width = p.width, current.space = p.space;
        if (kept.timeoutAnswer)
            current.timeout = p.timeout, current.answer = p.answer;
    } else {
        unnamed = 1;
        name = kUnnamedSettings;
    }
    shownName = name;
}

// A preset counts only if its type equals both pageMode and current.type. The first equal one in
// table order wins; with none, name and shownName become the unnamed text.
int LinkPresets::MatchPreset(std::u16string& name, int pageMode, const LinkSettings& current) {
    name = kUnnamedSettings;
    unnamed = 1;
    int matched = 0;
    for (const PresetItem& item : items_) {
        if (item.data.type != pageMode || item.data.type != current.type)
            continue;
        if (!PresetMatches(item.data, current))
            continue;
        unnamed = 0;
        name = item.name;
        matched = 1;
        break;
    }
    shownName = name;
    return matched;
}

// When the name is known, data starts from the cached preset so that its texts survive an empty
// current text.
bool LinkPresets::SavePreset(const std::u16string& name, const LinkSettings& current) {
    const int id = FindPresetItem(name);
    LinkSettings data = id ? Item(id)->data : ZeroedSettings();
    // Opens the row whose name column equals the name. Without such a row, the whole table is
    // opened and a new row is added with that name.
    if (!db_->OpenSet(kTable, name.c_str(), u"name")) {
        db_->OpenSet(kTable);
        if (!db_->AddNew()) {
            db_->CloseSet();
            return false;
        }
        db_->PutCollect(u"name", name);
    }
    // An empty text is not written, so the row and the cache keep the stored one. For example,
    // saving with an empty pause2 over a stored "P1" leaves "P1".
    if (!current.pause2.empty()) {
        data.pause2 = Cut(current.pause2);
        db_->PutCollect(u"pause2", data.pause2);
    }
    if (!current.stop2.empty()) {
        data.stop2 = Cut(current.stop2);
        db_->PutCollect(u"stop2", data.stop2);
    }
    const auto putByte = [&](const char16_t* field, uint8_t value) {
        db_->PutCollect(field, wedm::FieldValue(value));
    };
    // Full integers, so baud rates above 32767 survive.
    const auto putLong = [&](const char16_t* field, int32_t value) {
        db_->PutCollect(field, wedm::FieldValue(value));
    };
    putByte(u"type", current.type);
    putByte(u"date", current.date);
    putByte(u"answer", current.answer);
    putByte(u"0", current.zero);
    putByte(u"true", current.realTime);
    putByte(u"mode", current.mode);
    putLong(u"line", current.line);
    putLong(u"pause", current.pause);
    putLong(u"stop", current.stop);
    putLong(u"fill", current.fill);
    putLong(u"count", current.count);
    putLong(u"width", current.width);
    putLong(u"space", current.space);
    putLong(u"an", current.an);
    putLong(u"cn", current.cn);
    putLong(u"timeout", current.timeout);
    putLong(u"idle", current.idle);
    putLong(u"d", current.d);
    const bool stored = db_->Update() != 0;
    db_->CloseSet();
    // After a failed Update the cache is left untouched.
    if (!stored)
        return false;
    const std::u16string pause2 = data.pause2, stop2 = data.stop2;
    // The cache takes every field of current, including pairs its mode does not keep. A later
    // reload reads those back as 0.
    data = current;
    data.pause2 = pause2;
    data.stop2 = stop2;
    data.port = 0;
    data.comDevice.clear();
    if (id) {
        for (PresetItem& item : items_) {
            if (item.id == id)
                item.data = data;
        }
    } else {
        Append(name, data);
    }
    shownName = name;
    return true;
}

void LinkPresets::DeletePreset(const std::u16string& name) {
    // CloseSet runs even when no row matched. Every cached item of that name is removed, and the
    // remaining items keep their ids.
    if (db_->OpenSet(kTable, name.c_str(), u"name"))
        db_->Delete(0);
    db_->CloseSet();
    std::erase_if(items_, [&](const PresetItem& item) { return item.name == name; });
}

}  // namespace vostel
