/*
 * Runs one transfer. Configure prepares the port and starts a worker thread: SerialWorker in the
 * serial mode, Worker otherwise. On each tick of the window's timer, HandOver publishes the next
 * enabled record through pendingRecord_ and pending_. The worker takes it in WaitForRecord, sends
 * it, advances curX_ and curY_, and clears pending_, which frees HandOver for the next record. The
 * end is marked by next_ = -1 and then state_.stopped, set at the end record, at a question the
 * operator ends, or when HandOver runs out of records. Stop clears running, closes the questions
 * and joins the worker.
 */
#include "Vostel/transfer_session.h"

#include <pthread.h>
#include <sched.h>

#include <ctime>

#include "Vostel/code_line_text.h"
#include "Vostel/format_text.h"
#include "Vostel/serial_link.h"
#include "platform/text_codec.h"

namespace vostel {
namespace {

constexpr int kControlBusyValue = 8;
// A serial write that does not go looks for a stop this often.
constexpr int64_t kSerialStopLookNs = 50000000;

}  // namespace

TransferSession::TransferSession(CBCodeList& list, const LinkSettings& settings,
                                 const LinkParameters& parameters, LinkPorts ports,
                                 LinkClock& clock, wedm::Notifier& notifier)
    : list_(list),
      settings_(settings),
      parameters_(parameters),
      questions_(notifier),
      ports_(ports),
      clock_(clock),
      symbols_(settings, parameters, state_, ports, clock, questions_) {
    // A question cancelled inside the symbol sender ends the transfer just as EndByOperator does.
    symbols_.SetOnCancel([this] {
        // The end mark before `stopped`, as at the end record.
        next_ = -1;
        state_.stopped = true;
        if (onWorkerEnded)
            onWorkerEnded();
    });
}

TransferSession::~TransferSession() {
    // Joins the worker, so it never runs on after the members it uses are gone.
    Stop();
}

void TransferSession::Configure() {
    // A second Configure first ends the previous worker; assigning a new thread over a joinable
    // one would terminate the program.
    if (worker_.joinable())
        Stop();
    state_.stopped = false;
    pending_ = false;
    // postToWindow is copied here, so setting it after Configure does not reach the questions.
    questions_.post = postToWindow;
    questions_.Open();
    if (settings_.type == kSerialMode) {
        curX_ = list_.startX;
        curY_ = list_.startY;
        next_ = 0;
        state_.running = true;
        worker_ = std::thread([this] { SerialWorker(); });
        return;
    }
    const int port = settings_.port;
    const bool sync = settings_.type == kSynchronousMode;
    SenderKind sender = SenderKind::kNone;
    // Ports of 128 and above select a parallel sender and 0 to 127 the USB board; a negative port
    // leaves the sender at kNone.
    if (port >= 128) {
        sender = sync ? SenderKind::kParallelSync : SenderKind::kParallelAnswer;
    } else if (port >= 0) {
        if (ports_.usb) {
            ports_.usb->SetPushPull(port, 0, 31);
            ports_.usb->SetPullUp(port, 0, 31);
            // In answer mode with the Autop standard, the data group gets mask 0 instead of all
            // five bits.
            const int mask = (!sync && settings_.mode == kAutop) ? 0 : 31;
            ports_.usb->SetPushPull(port, kDataGroup, mask);
            ports_.usb->SetPullUp(port, kDataGroup, mask);
        }
        symbols_.SetIdleLevels(port);
        sender = sync ? SenderKind::kUsbSync : SenderKind::kUsbAnswer;
    }
    symbols_.SetSender(sender);
    curX_ = list_.startX;
    curY_ = list_.startY;
    next_ = 0;
    state_.running = true;
    worker_ = std::thread([this] { Worker(); });
}

void TransferSession::SetupHandshake() {
    state_.n1 = settings_.an;
    state_.n2 = settings_.cn;
    const int line = settings_.line;
    if (!IsUsbPort(settings_.port)) {
        state_.inactiveValue = settings_.answer ? 0 : line;
        state_.activeValue = settings_.answer ? line : 0;
    } else if (settings_.type == kAnswerMode) {
        state_.n1 = settings_.an / 10;
        state_.n2 = settings_.cn / 10;
        state_.activeValue = line == 32 ? 7 : line == 128 ? 6 : 5;
    } else {
        state_.strobePin = line == 64 ? 2 : line == 128 ? 3 : 1;
    }
}

void TransferSession::MarkBusy(bool busy) {
    const int port = settings_.port;
    if (IsUsbPort(port)) {
        if (!ports_.usb)
            return;
        // On the USB board, busy is the pin cleared and ready is the pin set.
        if (busy) {
            ports_.usb->ClearPin(port, kBusyPin);
        } else {
            ports_.usb->SetPin(port, kBusyPin);
        }
    } else if (port >= 128 && ports_.parallel) {
        ports_.parallel->Write(static_cast<unsigned>(port) + 2, kControlBusyValue);
    }
}

void TransferSession::Worker() {
    // The answer mode polls without sleeping; with the real-time setting the worker asks
    // for the highest real-time priority (refused without the privilege, which is harmless).
    if (settings_.realTime) {
        sched_param priority{};
        priority.sched_priority = sched_get_priority_max(SCHED_FIFO);
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    }
    SetupHandshake();
    state_.answered = 0;
    const int port = settings_.port;
    symbols_.SetIdleLevels(port);
    // The lead-in is count fill codes plus cn in synchronous mode, for example 2 + 3 = 5.
    int leadIn = settings_.count;
    if (settings_.type == kSynchronousMode)
        leadIn += settings_.cn;
    // A stop during the lead-in leaves without the end mark, so HandOver then shows the help text,
    // not the summary.
    if (symbols_.SendFillCodes(leadIn) == kStopTransfer)
        return;
    while (state_.running) {
        CBCode* next = WaitForRecord();
        if (!next)
            continue;
        CBCode& record = *next;
        state_.jnelecCounter = 0;
        MarkBusy(true);
        const int result = symbols_.SendRecord(record, list_.codeKind);
        // pending_ stays set, so the next WaitForRecord returns the same record and it is sent
        // again from its start.
        if (result == kRepeatRecord)
            continue;
        // A stop, or a cancelled time-out, ends the worker by itself.
        if (result == kStopTransfer)
            break;
        // Only this thread writes the positions, so a separate load and store are enough.
        curX_ = curX_.load() + record.dx;
        curY_ = curY_.load() + record.dy;
        if (record.letter == u'E') {
            // The end mark first: HandOver may see `stopped` at once and
            // must then report the finished transfer.
            next_ = -1;
            state_.stopped = true;
            if (onWorkerEnded)
                onWorkerEnded();
            symbols_.SetIdleLevels(port);
            if (IsUsbPort(port) && ports_.usb)
                ports_.usb->Close(port);
            return;
        }
        if (symbols_.SendFillCodes(settings_.count) == kStopTransfer)
            break;
        MarkBusy(false);
        // Cleared last, after the record and its fill codes are sent, because HandOver hands over
        // no new record while it is set.
        pending_ = false;
    }
}

CBCode* TransferSession::WaitForRecord() {
    if (!clock_.SleepMsWhile(settings_.idle, state_.running))
        return nullptr;
    if (!pending_) {
        clock_.Idle();
        return nullptr;
    }
    return pendingRecord_.load();
}

void TransferSession::EndByOperator() {
    next_ = -1;
    state_.stopped = true;
    if (onWorkerEnded)
        onWorkerEnded();
}

bool TransferSession::AskSerialTimeout(bool anyLineSent) {
    if (!state_.running)
        return false;
    const int32_t type = wedm::kMbOkCancel | wedm::kMbIconInformation;
    const int32_t answer = questions_.Show(anyLineSent ? kResumeText : kNoHandshakeText, type);
    // A stop while the question waited is the operator's stop, not a cancelled time-out.
    if (!state_.running)
        return false;
    if (answer == wedm::kIdOk)
        return true;
    EndByOperator();
    return false;
}

bool TransferSession::AskSerialDeviceBack() {
    const std::u16string device = wedm::Utf8ToUtf16(settings_.comDevice);
    std::u16string text = SerialDeviceLostText(device);
    for (;;) {
        if (!state_.running)
            return false;
        const int32_t answer = questions_.Show(text, wedm::kMbOkCancel | wedm::kMbIconExclamation);
        if (!state_.running)
            return false;
        if (answer != wedm::kIdOk) {
            EndByOperator();
            return false;
        }
        int error = 0;
        if (ports_.serial->Reopen(error))
            return true;
        // Each failed reopen replaces the text with the failure reason, and the question is asked
        // again.
        text = SerialDeviceMissingText(device, SerialFailureText(error));
    }
}

void TransferSession::SerialWorker() {
    if (!ports_.serial)
        return;
    const uint8_t kind = list_.codeKind;
    // For the ISO kind, header starts at -2 for the date header line, which is skipped when empty.
    // At -1 comes the start line, and at 0 the records. Header lines do not use up the record
    // handed over, which is sent on a later pass.
    int header = kind == wedm::handoff::kIsoKind ? -2 : 0;
    // trailer starts as the code kind, and the end record adds 10 to it. A kind of 3 reaches 13,
    // so the next pass sends the trailer line chosen by 13, 16 or any other value before the
    // transfer ends.
    int trailer = kind;
    int counter = 0;
    bool anyLineSent = false;
    LineTextContext context;
    context.pauseChoice = settings_.pause;
    context.mutip = parameters_.mutip;
    list_.curX = list_.startX;
    list_.curY = list_.startY;
    while (state_.running) {
        CBCode* next = WaitForRecord();
        if (!next)
            continue;
        CBCode& record = *next;
        std::u16string text;
        if (trailer >= 13) {
            text = trailer == 13 ? u"++++JQ.3B" : trailer == 16 ? u"++++JQ.ISO" : u"++++JQ.4B";
        } else if (kind != wedm::handoff::kIsoKind) {
            int unnumbered = 0;
            FormatCodeLine(list_, context, record, text, false, unnumbered);
        } else if (header == -2) {
            if (list_.iso.dateHeader.empty()) {
                header = -1;
                continue;
            }
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            // The format comes from the settings: only checked conversions are filled in.
            const FormatArg args[] = {int64_t{local.tm_year + 1900}, int64_t{local.tm_mon + 1},
                                      int64_t{local.tm_mday},        int64_t{local.tm_hour},
                                      int64_t{local.tm_min},         int64_t{local.tm_sec}};
            text = FormatText(list_.iso.dateHeader, args).value_or(std::u16string());
        } else if (header == -1) {
            text = FormatIsoStartLine(list_);
        } else {
            FormatIsoLine(list_, record, text, list_.isoNumbered != 0, counter);
        }
        // The line is cut to at most 255 characters, then gets the terminator chosen by fill.
        std::string bytes = wedm::Utf16ToAnsiLimited(text, 255);
        bytes += LineTerminator(settings_.fill);
        // A line the controller does not take in time is asked about, never dropped. A lost
        // device took what it held with it: once it is back the whole line goes again.
        std::string_view rest = bytes;
        bool stop = false;
        while (!rest.empty() && state_.running) {
            // Time allowed for the line in ms: width per byte plus space, at most 1000. Width 7,
            // 20 bytes and space 11 give 151 ms; a value of 0 or less falls back to 1000.
            const int64_t limit = std::min<int64_t>(
                1000, settings_.width * static_cast<int64_t>(rest.size()) + settings_.space);
            const int64_t wait = limit > 0 ? limit : 1000;
            // In short stretches, so that a stop never waits for the time-out.
            const int64_t deadline = clock_.NowNs() + wait * 1000000;
            do {
                rest.remove_prefix(ports_.serial->Write(
                    rest, clock_, std::min(deadline, clock_.NowNs() + kSerialStopLookNs)));
            } while (!rest.empty() && state_.running && !ports_.serial->Lost() &&
                     clock_.NowNs() < deadline);
            if (rest.empty() || !state_.running)
                break;
            if (ports_.serial->Lost()) {
                if (!AskSerialDeviceBack()) {
                    stop = true;
                    break;
                }
                rest = bytes;
            } else if (!AskSerialTimeout(anyLineSent)) {
                stop = true;
                break;
            }
        }
        if (stop || !state_.running)
            return;
        anyLineSent = true;
        // After a header line, the worker waits the idle time and moves to the next header step,
        // keeping the same record pending.
        if (header < 0) {
            if (!clock_.SleepMsWhile(settings_.idle, state_.running))
                return;
            ++header;
            continue;
        }
        curX_ = curX_.load() + record.dx;
        curY_ = curY_.load() + record.dy;
        list_.curX += record.dx;
        list_.curY += record.dy;
        if (record.letter == u'E') {
            // The first pass at the end record only arms the trailer. pending_ stays set, so the
            // same end record returns for the trailer line's pass.
            if (trailer < 13) {
                trailer += 10;
                continue;
            }
            next_ = -1;
            state_.stopped = true;
            if (onWorkerEnded)
                onWorkerEnded();
            return;
        }
        pending_ = false;
    }
}

HandOverResult TransferSession::HandOver() {
    if (state_.stopped || !state_.running) {
        // The end was reached while still running, so the window is asked to stop the transfer.
        if (state_.running && onStopRequest)
            onStopRequest();
        // A negative next_ marks a finished transfer and gives the summary of count, length and
        // offsets. A stop with next_ still at a record gives the fixed help text.
        if (next_ < 0) {
            status_ =
                Ascii(FormatNumber(" NC=%d Length=%1.3lf OffsetX=%1.3lf OffsetY=%1.3lf",
                                   list_.count, list_.totalLength, curX_.load(), curY_.load()));
        } else {
            status_ = u" 按F1获得帮助。";
        }
        return HandOverResult::kEnded;
    }
    if (pending_)
        return HandOverResult::kIdle;
    for (;;) {
        const long index = next_;
        if (index < 0 || index >= static_cast<long>(list_.records.size())) {
            // Out of records with none pending: the end record was switched off (or never
            // came), so nothing more will be sent and the transfer is over.
            if (index >= 0) {
                next_ = -1;
                state_.stopped = true;
                return HandOver();
            }
            // A negative index without stopped means the worker has set the end mark but not yet
            // stopped, so a later tick reports the end.
            return HandOverResult::kIdle;
        }
        next_ = index + 1;
        CBCode* record = list_.records[static_cast<size_t>(index)].get();
        if (!record->enabled)
            continue;
        // The record is stored before pending_ is set, so a worker that sees pending_ finds this
        // record.
        pendingRecord_ = record;
        pending_ = true;
        status_ = Ascii(FormatNumber(" %d/%d", record->lineNumber, list_.count));
        if (onHandOver)
            onHandOver(*record);
        return HandOverResult::kHandedOver;
    }
}

void TransferSession::Stop() {
    // exchange lets only the first Stop after a run put the port to its idle levels and close the
    // USB port.
    const bool wasRunning = state_.running.exchange(false);
    // Before the wait: a worker held by a question would never end.
    questions_.Close();
    if (worker_.joinable())
        worker_.join();
    if (!wasRunning)
        return;
    const int port = settings_.port;
    if (settings_.type != kSerialMode && port >= 0) {
        symbols_.SetIdleLevels(port);
        if (IsUsbPort(port) && ports_.usb)
            ports_.usb->Close(port);
    }
}

}  // namespace vostel
