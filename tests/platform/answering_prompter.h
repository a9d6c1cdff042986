#pragma once

#include "support/ends_with_test.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QString>

namespace plomvex::test {

// The keyring's prompter played by a user who types the password into every password
// prompt (to unlock, or to choose one for a new keyring), or who cancels each: tests/platform/answering_prompter.py on the test's bus. It answers the way the
// real prompter does (the password sealed in the secret exchange), so the keyring unlocks
// through its own prompt, as on a desktop. Stopped with the object.
class AnsweringPrompter {
public:
    inline static const QString kName = QStringLiteral("org.gnome.keyring.SystemPrompter");

    enum class Answer { typesThePassword, cancels };

    // True once it owns the prompter's name on the bus at `busAddress`. The user takes
    // `typingMs` to type the password (or to press Cancel), the prompt open meanwhile.
    bool start(const QString& busAddress, QDBusConnection bus, const QByteArray& password, int typingMs = 0,
               Answer answer = Answer::typesThePassword)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(process_);
        QStringList arguments {QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/answering_prompter.py"), busAddress,
                               QString::number(typingMs)};
        if (answer == Answer::cancels)
            arguments << QStringLiteral("cancel");
        process_.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!process_.waitForStarted())
            return false;
        // The password on its standard input, never on a command line others can read.
        process_.write(password);
        process_.closeWriteChannel();
        return waitUntil([&] { return bus.interface()->isServiceRegistered(kName).value(); });
    }

    // Prompts the keyring has begun, and passwords it asked for (more than one: the
    // password was refused).
    int prompts() { return count("BeginPrompting"); }
    int passwordsAsked() { return count("PerformPrompt password"); }

    ~AnsweringPrompter()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    int count(const char* call)
    {
        output_ += process_.readAllStandardOutput();
        int found = 0;
        for (const QByteArray& line : output_.split('\n'))
            if (line.startsWith(call))
                ++found;
        return found;
    }

    QProcess process_;
    QByteArray output_;
};

} // namespace plomvex::test
