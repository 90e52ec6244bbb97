#pragma once
// A program of a test in a process of its own: the test program started again on one of its
// disabled tests, which answers each line its parent writes with a line "reply: <answer>".

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace jq::testing {

// The instance's side: an answer to its parent.
inline void ReplyToParent(const std::string& answer) {
    std::cout << "reply: " << answer << std::endl;
}

// The parent's side: the instance and the lines it answers. One still running at the end is
// killed.
class InstanceProcess {
  public:
    // Runs the tests `filter` names, with `variables` added to this program's environment;
    // ready once the instance has answered "ready".
    InstanceProcess(const QString& filter,
                    const std::vector<std::pair<QString, QString>>& variables) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables) {
            environment.insert(name, value);
        }
        process_.setProcessEnvironment(environment);
        process_.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                       {QStringLiteral("--gtest_filter=") + filter,
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        ready_ = NextReply() == "ready";
    }
    ~InstanceProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    InstanceProcess(const InstanceProcess&) = delete;
    InstanceProcess& operator=(const InstanceProcess&) = delete;

    bool ready() const { return ready_; }

    std::string Ask(const std::string& line) {
        Tell(line);
        return NextReply();
    }
    void Tell(const std::string& line) {
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten();
    }
    // Ends as the operator ends it, told "exit"; a success when the program ended well, else
    // how it ended, with what its test runner wrote.
    ::testing::AssertionResult Exit() {
        const std::string reply = Ask("exit");
        const bool ended = reply == "bye" && process_.waitForFinished(-1) &&
                           process_.exitStatus() == QProcess::NormalExit;
        if (ended && process_.exitCode() == 0) {
            return ::testing::AssertionSuccess();
        }
        std::string how = "ended by a signal";
        if (process_.state() != QProcess::NotRunning) {
            how = "still running";
        } else if (process_.exitStatus() == QProcess::NormalExit) {
            how = "exit code " + std::to_string(process_.exitCode());
        }
        return ::testing::AssertionFailure()
               << "answered \"" << reply << "\", " << how << "\n"
               << runner_ << process_.readAllStandardError().toStdString();
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }

    // The next line the program answered, skipping the test runner's own lines; waits as long
    // as the program runs: on a busy machine a run may take minutes to start or to end, and one
    // that hangs is ended with the test program by its runner's time-out.
    std::string NextReply() {
        for (;;) {
            while (process_.canReadLine()) {
                // Only the line's end goes: an empty answer is an answer too.
                std::string line = process_.readLine().toStdString();
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                    line.pop_back();
                }
                if (line.rfind("reply: ", 0) == 0) {
                    return line.substr(7);
                }
                runner_ += line + "\n";
            }
            if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        return "no answer; " + process_.readAllStandardError().toStdString();
    }

  private:
    QProcess process_;
    bool ready_ = false;
    // The test runner's own lines, told with a failed end.
    std::string runner_;
};

}  // namespace jq::testing
