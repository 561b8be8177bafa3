// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <sstream>

namespace {

// An empty string stands for both a timeout and a failed start. Stderr stays on its own channel
// and is dropped, so the callers' exact-text comparisons and line parsing see stdout only.
std::string Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return process.readAllStandardOutput().toStdString();
}

}  // namespace

bool JackServerIsRunning() {
    return Run(QStringLiteral("jack_wait"), {QStringLiteral("-c")}) == "running\n";
}

// An unindented line names a port, and the indented lines after it are its peers. For example,
// "system:capture_1\n   app:in_1\n" gives {"system:capture_1": ["app:in_1"]}.
std::map<std::string, std::vector<std::string>> JackConnections() {
    std::map<std::string, std::vector<std::string>> connections;
    std::istringstream lines(Run(QStringLiteral("jack_lsp"), {QStringLiteral("-c")}));
    std::string line;
    std::string port;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line.front() == ' ' || line.front() == '\t') {
            connections[port].push_back(line.substr(line.find_first_not_of(" \t")));
        } else {
            port = line;
            // operator[] inserts an empty vector, so unconnected ports still appear as keys for
            // count() checks.
            connections[port];
        }
    }
    return connections;
}

bool WaitForJackClientGone(const std::string& name) {
    const QDeadlineTimer deadline(10000);
    // QThread::msleep blocks without processing events, unlike the qWaitFor-based waits.
    while (!deadline.hasExpired()) {
        const auto connections = JackConnections();
        const bool left =
            std::any_of(connections.begin(), connections.end(),
                        [&](const auto& port) { return port.first.starts_with(name + ":"); });
        if (!left)
            return true;
        QThread::msleep(50);
    }
    return false;
}

int JackSystemCapturePorts() {
    const auto ports = JackConnections();
    return static_cast<int>(std::count_if(ports.begin(), ports.end(), [](const auto& port) {
        return port.first.starts_with("system:capture_");
    }));
}

int JackSystemInputPorts() {
    // Examples: 0 capture ports gives 2, 8 gives 8, and 20 gives 16.
    return std::clamp(JackSystemCapturePorts(), 2, 16);
}

JackDelayClient::JackDelayClient() : process_(std::make_unique<QProcess>()) {
    // It prints its measurements for as long as it runs.
    process_->setStandardOutputFile(QProcess::nullDevice());
    // Sending output to the null device means nothing from the long-running client accumulates in
    // an unread pipe.
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QStringLiteral("jack_iodelay"), {});
}

JackDelayClient::~JackDelayClient() {
    process_->terminate();
    if (!process_->waitForFinished(5000))
        process_->kill();
    // This final wait covers the kill path. Only after it does polling the server for the client's
    // ports make sense.
    process_->waitForFinished(5000);
    // The server drops the client a moment after its process ended: a client the
    // next test starts would otherwise get another name while the old ports linger.
    WaitForJackClientGone("jack_delay");
}

bool JackDelayClient::WaitUntilRegistered() {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto ports = JackConnections();
        // Both ports are required, because the client registers them one at a time.
        if (ports.count("jack_delay:in") != 0 && ports.count("jack_delay:out") != 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

OwnJackServer::OwnJackServer(int capturePorts)
    : previousServer_(qgetenv("JACK_DEFAULT_SERVER")),
      hadPreviousServer_(qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER")),
      process_(std::make_unique<QProcess>()) {
    // The pid plus a per-process counter keeps names unique across servers in one run and across
    // concurrent test processes. For example, pid 4321 starting its third server gives
    // "morvane-test-4321-3".
    static int servers = 0;
    name_ =
        QStringLiteral("morvane-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++servers);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(
        QStringLiteral("jackd"),
        {QStringLiteral("--no-realtime"), QStringLiteral("-n"), name_, QStringLiteral("-d"),
         QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("44100"),
         QStringLiteral("-p"), QStringLiteral("256"), QStringLiteral("-C"),
         QString::number(capturePorts), QStringLiteral("-P"), QStringLiteral("2")});
    // If jackd fails to start, running_ stays false and JACK_DEFAULT_SERVER is left untouched. The
    // destructor then still rewrites it to its earlier state.
    if (!process_->waitForStarted(10000))
        return;
    const std::string answer =
        Run(QStringLiteral("jack_wait"), {QStringLiteral("-s"), name_, QStringLiteral("-w"),
                                          QStringLiteral("-t"), QStringLiteral("10")});
    // jack_wait -w waits up to 10 s, and "available" in its answer marks success. The variable is
    // set even on failure, so tools still target this name.
    running_ = answer.find("available") != std::string::npos;
    qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
}

OwnJackServer::~OwnJackServer() {
    if (hadPreviousServer_)
        qputenv("JACK_DEFAULT_SERVER", previousServer_);
    else
        qunsetenv("JACK_DEFAULT_SERVER");
    Stop();
}

void OwnJackServer::Stop() {
    // This guard lets Stop be called explicitly and again from the destructor without a second
    // terminate.
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    if (!process_->waitForFinished(10000))
        process_->kill();
    process_->waitForFinished(5000);
}

QString OwnJackServer::Output() const {
    // Output is merged, so jackd's error messages explaining a failed start land here.
    return QString::fromLocal8Bit(process_->readAll());
}

bool JackdIsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty();
}
