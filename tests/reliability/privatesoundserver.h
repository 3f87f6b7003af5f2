// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PRIVATESOUNDSERVER_H
#define TALVORO_PRIVATESOUNDSERVER_H

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/types.h>

/**
 * @brief A PulseAudio server of the test's own, with one null sink, that the test may kill.
 *
 * Runs in the foreground as a child of the test, so killing it is the test's business alone;
 * the shared session's server is never touched.
 */
class PrivateSoundServer
{
public:
    ~PrivateSoundServer() { kill(); }

    // Empty on success, else why it did not start.
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        QDir(m_dir.path()).mkdir(QStringLiteral("xdg"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        QProcessEnvironment env = environment();
        // Without a display it starts no session bus through X11, whose bus name a second
        // server (or the same one restarted) could not have.
        env.remove(QStringLiteral("DISPLAY"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       { QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                         QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--log-target=file:") + m_dir.filePath("pulse.log"),
                         QStringLiteral("--load=module-native-protocol-unix socket=%1 "
                                        "auth-anonymous=1")
                             .arg(socket()),
                         QStringLiteral("--load=module-null-sink sink_name=lost") });
        if (!m_server.waitForStarted())
            return QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        if (!QTest::qWaitFor([this] { return pactl({ "info" }).has_value(); }, 20'000))
            return QStringLiteral("pulseaudio does not answer; see ") + m_dir.filePath("pulse.log");
        pactl({ "set-default-sink", "lost" });
        return {};
    }

    // What a client needs to reach this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket());
        return env;
    }

    // Whether some client is playing a stream right now.
    bool hasStream() const
    {
        const auto out = pactl({ "list", "short", "sink-inputs" });
        return out && !out->trimmed().isEmpty();
    }

    // Gone at once, as when the server crashes.
    void kill()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGCONT);
        m_server.kill();
        m_server.waitForFinished();
    }

    // Still there, but answering nothing and playing nothing, as when it hangs.
    void freeze() { ::kill(pid_t(m_server.processId()), SIGSTOP); }

private:
    QString socket() const { return m_dir.filePath(QStringLiteral("pulse.sock")); }

    std::optional<QByteArray> pactl(const QStringList &args) const
    {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(QStringLiteral("pactl"), args);
        if (!client.waitForFinished(10'000) || client.exitCode() != 0) {
            client.kill();
            client.waitForFinished();
            return std::nullopt;
        }
        return client.readAllStandardOutput();
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

#endif
