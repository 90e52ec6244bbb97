#pragma once
// A program of a test in a process of its own: the test program started again on one of its
// disabled tests, which answers each line its parent writes with a line "reply: <answer>".

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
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
    // Ends as the operator ends it, told "exit"; true when the program ended well.
    bool Exit() {
        return Ask("exit") == "bye" && process_.waitForFinished(60000) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }

    // The next line the program answered, skipping the test runner's own lines.
    std::string NextReply() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            while (process_.canReadLine()) {
                // Only the line's end goes: an empty answer is an answer too.
                std::string line = process_.readLine().toStdString();
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                    line.pop_back();
                }
                if (line.rfind("reply: ", 0) == 0) {
                    return line.substr(7);
                }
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
};

}  // namespace jq::testing
