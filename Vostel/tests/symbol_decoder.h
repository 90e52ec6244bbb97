/*
 * Turns the symbol stream a simulated controller recorded back into Decoded records, using only
 * the symbol alphabet and a DecoderConfig. Expected builds, from a code list and link settings,
 * the records a transfer should yield, so a test can compare the two lists. Decode walks the
 * stream with one cursor: it skips the lead-in fill, then at each position tries the stop pattern,
 * then the pause pattern, then a segment, and skips the fill after each record. On failure it
 * returns nullopt and leaves the failing step and cursor position in error.
 */
#pragma once
// Decodes the symbols a simulated controller received back into records, from the symbol
// alphabet alone, and the records a transfer of a code list should deliver.

#include <optional>
#include <ostream>
#include <vector>

#include "Vostel/code_list.h"
#include "Vostel/link_settings.h"

namespace vostel::testing_support {

// Decodes the controller's symbols back into records, from the alphabet alone.
struct Decoded {
    // letter is 'X' or 'Y' for a segment, 'D' for a pause and 'E' for the end; the defaults make
    // {'D'} and {'E'} compare equal to the bare records Expected builds for those letters.
    char letter = 0;
    long x = 0, y = 0, J = 0, v = 0;
    int32_t kind = 0;
    bool jumpMark = false;
    bool operator==(const Decoded&) const = default;
};

// kind is printed in hex and the stream is switched back to decimal, since std::hex would
// otherwise stay set for whatever the caller prints next.
inline std::ostream& operator<<(std::ostream& out, const Decoded& d) {
    return out << d.letter << " " << d.x << " " << d.y << " " << d.J << " " << d.v << " "
               << std::hex << d.kind << std::dec << (d.jumpMark ? " J" : "");
}

// A fillCode of 0 turns every fill check off; fillCount is the number of fill symbols after each
// record and leadIn the number before the first.
struct DecoderConfig {
    int codeKind = 3, standard = 0;
    bool synchronous = false;
    int pause = 0, stop = 0, d = 0;
    int fillCode = 0x30, fillCount = 0, leadIn = 0;
};

class SymbolDecoder {
  public:
    explicit SymbolDecoder(DecoderConfig c) : c_(c) {}

    std::optional<std::vector<Decoded>> Decode(const std::vector<int>& s) {
        s_ = s;
        pos_ = 0;
        std::vector<Decoded> out;
        if (!Fill(c_.leadIn))
            return Fail("lead-in");
        const auto stop = StopPattern();
        const auto pause = PausePattern();
        while (pos_ < s_.size()) {
            // The stop is tried before the pause and only where it ends exactly at the last
            // symbol. So with pause 0 and stop 0, a lone D mid-stream is a pause while the final
            // DD is the end.
            if (!stop.empty() && Matches(stop) && pos_ + stop.size() == s_.size()) {
                out.push_back({'E'});
                pos_ = s_.size();
                return out;
            }
            if (!pause.empty() && Matches(pause)) {
                pos_ += pause.size();
                out.push_back({'D'});
            } else {
                Decoded d;
                if (!Segment(d))
                    return Fail("segment");
                out.push_back(d);
            }
            if (!Fill(c_.fillCount))
                return Fail("fill");
        }
        // With no stop pattern the end is implied by running out of symbols; with one, an 'E' is
        // added only where the stop matched.
        if (stop.empty())
            out.push_back({'E'});
        return out;
    }

    std::string error;

  private:
    std::optional<std::vector<Decoded>> Fail(const char* what) {
        error = std::string(what) + " at symbol " + std::to_string(pos_);
        return std::nullopt;
    }
    int D() const { return 0x70 + c_.d; }
    bool Jn() const { return c_.standard == 3; }

    std::vector<int> PausePattern() const {
        switch (c_.pause) {
            case 0:
                return {D()};
            case 1:
                return Jn() ? std::vector<int>{'<', '<', '<', '=', '?', '8', '>', '>'}
                            : std::vector<int>{'<', '<', '<', '=', '8'};
            case 2:
                return {'<', '<', '<', '?', '?'};
            case 3:
                return {'?', '5'};
            case 4:
                return {'?'};
            default:
                return {};
        }
    }
    std::vector<int> StopPattern() const {
        switch (c_.stop) {
            case 0:
                return {D(), D()};
            case 1:
                return {'?', '?'};
            case 2:
                return {D()};
            case 3:
                return {D(), D(), '0', '0'};
            case 4:
                return {D(), '0', D(), D()};
            case 5:
                return {'<', '<', '<', '=', '8'};
            default:
                return {};
        }
    }
    bool Matches(const std::vector<int>& p) const {
        if (pos_ + p.size() > s_.size())
            return false;
        return std::equal(p.begin(), p.end(), s_.begin() + static_cast<long>(pos_));
    }
    bool Fill(int n) {
        if (!c_.fillCode)
            return true;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= s_.size() || s_[pos_] != c_.fillCode)
                return false;
            ++pos_;
        }
        return true;
    }
    bool Take(int symbol) {
        if (pos_ < s_.size() && s_[pos_] == symbol) {
            ++pos_;
            return true;
        }
        return false;
    }
    // An empty digit run yields 0 with any false, so a field left out, as in "<<500", reads as 0.
    long Digits(bool& any) {
        long value = 0;
        any = false;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            value = value * 10 + (s_[pos_++] - '0');
            any = true;
        }
        return value;
    }
    bool JnElecMarkDue(size_t start, size_t at) const {
        return !c_.synchronous || (at - start) % 2 == 0;
    }
    bool Segment(Decoded& d) {
        const size_t start = pos_;
        bool any = false;
        // For kind 4 the sign comes in the prefix: ":120" gives v = 120 and ";120" gives -120;
        // with no prefix v stays 0.
        if (c_.codeKind == 4) {
            if (Take(':'))
                d.v = Digits(any);
            else if (Take(';'))
                d.v = -Digits(any);
        }
        if (!Take('<'))
            return false;
        d.x = Digits(any);
        if (!Take('<'))
            return false;
        d.y = Digits(any);
        if (!Take('<'))
            return false;
        d.J = Digits(any);
        // any is overwritten by each Digits call, so only J must have digits; x and y may be empty
        // and read as 0.
        if (!any)
            return false;
        long v5 = 0;
        bool hasV5 = false;
        if (c_.codeKind == 5) {
            if (!Take('<'))
                return false;
            v5 = Digits(hasV5);
        }
        if (Take('='))
            d.letter = 'X';
        else if (Take('>'))
            d.letter = 'Y';
        else
            return false;
        size_t marks = 0;
        while (pos_ + marks < s_.size() && s_[pos_ + marks] == '?')
            ++marks;
        const size_t afterG = pos_;
        size_t own = 0;
        bool found = false;
        for (size_t candidate = 0; candidate <= 2 && candidate <= marks; ++candidate) {
            if (c_.codeKind != 5 && candidate != 0)
                break;
            // Under standard 3 in synchronous mode, "<1<2<3=" puts afterG 7 symbols after start,
            // which is odd, so no mark is expected. For "<1<2<34=" the count is 8, which is even,
            // so one '?' must come before the kind symbol.
            const size_t jn = Jn() && JnElecMarkDue(start, afterG + candidate) ? 1 : 0;
            if (candidate + jn != marks)
                continue;
            if (c_.codeKind == 5 && (hasV5 ? candidate == 0 : candidate != 0))
                continue;
            own = candidate;
            found = true;
            break;
        }
        if (!found)
            return false;
        pos_ += marks;
        if (c_.codeKind == 5)
            d.v = own == 2 ? v5 : own == 1 ? -v5 : 0;
        static const std::pair<int, int32_t> kKinds[] = {
            {'8', 'L' * 256 + '1'}, {'9', 'L' * 256 + '2'}, {';', 'L' * 256 + '3'},
            {':', 'L' * 256 + '4'}, {'5', 'N' * 256 + '1'}, {'7', 'N' * 256 + '2'},
            {'6', 'N' * 256 + '3'}, {'4', 'N' * 256 + '4'}, {'2', 'S' * 256 + '1'},
            {'0', 'S' * 256 + '2'}, {'1', 'S' * 256 + '3'}, {'3', 'S' * 256 + '4'}};
        if (pos_ >= s_.size())
            return false;
        for (const auto& [symbol, kind] : kKinds) {
            if (s_[pos_] == symbol)
                d.kind = kind;
        }
        if (!d.kind)
            return false;
        ++pos_;
        if (Jn() && !(Take('>') && Take('>')))
            return false;
        // A "?5" after a segment is taken as its jump mark only with pause 3 and fill between
        // records. Otherwise it stays for the main loop, where it reads as a pause.
        if (c_.pause == 3 && pos_ + 1 < s_.size() && s_[pos_] == '?' && s_[pos_ + 1] == '5' &&
            c_.fillCount > 0) {
            d.jumpMark = true;
            pos_ += 2;
        }
        return true;
    }

    DecoderConfig c_;
    std::vector<int> s_;
    size_t pos_ = 0;
};

// For segments it keeps only what the alphabet can carry: v only outside code kind 3, and the jump
// mark only under pause 3.
inline std::vector<Decoded> Expected(const CBCodeList& list, const LinkSettings& s) {
    std::vector<Decoded> out;
    for (const auto& r : list.records) {
        if (!r->enabled)
            continue;
        if (r->letter == u'D') {
            out.push_back({'D'});
        } else if (r->letter == u'E') {
            out.push_back({'E'});
        } else {
            Decoded d;
            d.letter = static_cast<char>(r->letter);
            // With the zero setting a non-positive coordinate is expected as 0, the value Digits
            // gives for a field left empty.
            d.x = s.zero && r->x <= 0 ? 0 : r->x;
            d.y = s.zero && r->y <= 0 ? 0 : r->y;
            d.J = r->J;
            d.v = list.codeKind == 3 ? 0 : r->v;
            d.kind = r->kind;
            d.jumpMark = r->jumpLine && s.pause == 3;
            out.push_back(d);
        }
    }
    return out;
}

}  // namespace vostel::testing_support
