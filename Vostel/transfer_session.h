#pragma once
// One transfer of the received code list over the parallel port or the USB pin board: the
// worker thread that puts the records on the wire, and the record hand-over that the
// window's 1 ms timer drives one record at a time.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Vostel/symbol_transfer.h"
#include "Vostel/worker_questions.h"

namespace vostel {

enum class HandOverResult {
    kIdle,        // a record is still pending, or nothing is left to hand over
    kHandedOver,  // the next record now waits for the worker
    kEnded,       // the transfer has ended: stop the timer
};

class TransferSession {
  public:
    TransferSession(CBCodeList& list, const LinkSettings& settings,
                    const LinkParameters& parameters, LinkPorts ports, LinkClock& clock,
                    wedm::Notifier& notifier);
    ~TransferSession();

    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // Prepares the port and the sender, sets the running flag and starts the worker.
    void Configure();
    // One tick of the record hand-over.
    HandOverResult HandOver();
    // The operator's stop: clears the running flag, answers the worker's question Cancel,
    // waits for the worker to leave its polling pass and puts the port to its idle levels.
    void Stop();

    TransferState& State() { return state_; }
    SymbolTransfer& Symbols() { return symbols_; }
    double CurrentX() const { return curX_.load(); }
    double CurrentY() const { return curY_.load(); }
    bool Pending() const { return pending_.load(); }
    // Text for the title and status field: " n/total" while sending, the summary at the end.
    const std::u16string& StatusText() const { return status_; }

    // The window's reactions: draw a handed-over record; the worker reached the end record
    // or a time-out was cancelled (the window's timer tick); the transfer should be stopped.
    std::function<void(const CBCode&)> onHandOver;
    std::function<void()> onWorkerEnded;
    std::function<void()> onStopRequest;
    // Runs a task on the window's thread later; with it the worker's questions are shown
    // there. Set before Configure.
    std::function<void(std::function<void()>)> postToWindow;

  private:
    void Worker();
    void SerialWorker();
    // Sleeps the idle time; the record handed over, or null when none is (or the transfer
    // stopped).
    CBCode* WaitForRecord();
    // The serial line's time-out question; true to write the rest of the line again.
    bool AskSerialTimeout(bool anyLineSent);
    // The serial device was lost: asks until it opens again by its name (true) or the
    // operator ends the transfer.
    bool AskSerialDeviceBack();
    // The operator ended the transfer at a question: the end is reported like the end record's.
    void EndByOperator();
    void SetupHandshake();
    void MarkBusy(bool busy);

    CBCodeList& list_;
    const LinkSettings& settings_;
    const LinkParameters& parameters_;
    WorkerQuestions questions_;
    LinkPorts ports_;
    LinkClock& clock_;
    TransferState state_;
    SymbolTransfer symbols_;
    std::thread worker_;
    std::atomic<bool> pending_{false};
    std::atomic<CBCode*> pendingRecord_{nullptr};
    std::atomic<long> next_{-1};
    std::atomic<double> curX_{0}, curY_{0};
    std::u16string status_;
};

}  // namespace vostel
