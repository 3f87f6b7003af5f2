// SPDX-License-Identifier: GPL-3.0-or-later
// talvoro-character: checks a character file, and says a text in its voice, aloud or into a
// WAV file, the way the game would say it.
#include "characterfile.h"
#include "flitesynthesis.h"
#include "memoryaudiooutput.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "speechclip.h"
#include "stillfigure.h"
#include "synthesiser.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

const char Usage[] = "Usage: talvoro-character check FILE\n"
                     "       talvoro-character say FILE TEXT [--wav OUT.wav]\n"
                     "\n"
                     "check  reads FILE and reports what is wrong with it, if anything.\n"
                     "say    says TEXT in the voice of the character in FILE, on the default\n"
                     "       audio output, or writes the speech to OUT.wav.\n";

// Prints the message with the program's prefix and returns status 1, so callers can return its
// result as the exit status.
int fail(const QString &message)
{
    QTextStream(stderr) << "talvoro-character: " << message << Qt::endl;
    return 1;
}

// Returns 2, which keeps bad usage apart from a failed check or speech (1).
int usage()
{
    std::fputs(Usage, stderr);
    return 2;
}

// Besides CharacterFile::read's own errors, a file whose voice the synthesiser lacks is refused,
// with its own message.
std::optional<CharacterFile> readCharacter(const QString &path, QString *error)
{
    std::optional<CharacterFile> file = CharacterFile::read(path, error);
    if (file && !Synthesiser::hasVoice(file->voice().voice)) {
        *error =
            QStringLiteral("%1: the voice \"%2\" is not available").arg(path, file->voice().voice);
        return std::nullopt;
    }
    return file;
}

// Writes a 44-byte header before the samples: mono 16-bit PCM at SpeechClip::SampleRate, so the
// byte rate is rate * 2 and the block size is 2. For 1000 bytes of samples, the RIFF size field is
// 1036 and the data size field is 1000.
bool writeWav(const QString &path, const QByteArray &pcm, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 rate = SpeechClip::SampleRate;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    // When a write fails, commit() is skipped, and QSaveFile discards its temporary file, so an
    // existing OUT.wav is only replaced once everything is written.
    if (out.status() != QDataStream::Ok || !file.commit()) {
        *error = QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

int say(const CharacterFile &character, const QString &text, const QString &wavPath)
{
    std::unique_ptr<AudioOutput> output;
    MemoryAudioOutput *memory = nullptr;
    // Without --wav, speech goes to the sound device. With it, speech goes to a recorder that
    // takes sounds at once. The raw pointer is kept before ownership moves into output, so the
    // sounds can be read afterwards.
    if (wavPath.isEmpty()) {
        output = std::make_unique<SinkAudioOutput>();
    } else {
        auto recorder = std::make_unique<MemoryAudioOutput>(MemoryAudioOutput::Pace::Immediate);
        memory = recorder.get();
        output = std::move(recorder);
    }
    SpeakingCharacter speaker(std::make_unique<StillFigure>(), std::move(output),
                              std::make_unique<FliteSynthesis>(character.voice()));
    QString error;
    // A character that cannot be shown fails before the event loop starts.
    if (!speaker.show(true, &error))
        return fail(error);
    int status = 0;
    // A failure sets status to 1 and ends the loop. Reaching idle ends it with the status so far,
    // 0 unless a failure came first.
    QObject::connect(&speaker, &SpeakingCharacter::failed, [&](const QString &message) {
        status = fail(message);
        QCoreApplication::exit(status);
    });
    QObject::connect(&speaker, &Character::idle, [&] { QCoreApplication::exit(status); });
    speaker.speak(text);
    status = QCoreApplication::exec();
    // The WAV file is written only after speech that ended without failure, from the recorded
    // sounds joined in order.
    if (status == 0 && memory) {
        QByteArray pcm;
        for (const QByteArray &sound : memory->sounds())
            pcm += sound;
        if (!writeWav(wavPath, pcm, &error))
            return fail(error);
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString wavPath;
    // --wav may stand anywhere among the arguments. It and the value after it are removed, leaving
    // only the command and its operands, and a --wav with nothing after it is a usage error.
    if (const qsizetype wav = args.indexOf(QStringLiteral("--wav")); wav >= 0) {
        if (wav + 1 >= args.size())
            return usage();
        wavPath = args.takeAt(wav + 1);
        args.removeAt(wav);
    }
    if (args.isEmpty())
        return usage();

    const QString command = args.takeFirst();
    QString error;
    // check takes exactly one file and refuses --wav.
    if (command == QLatin1String("check") && args.size() == 1 && wavPath.isEmpty()) {
        const std::optional<CharacterFile> file = readCharacter(args.first(), &error);
        if (!file)
            return fail(error);
        QTextStream(stdout) << args.first() << ": the character " << file->identifier()
                            << ", voice " << file->voice().voice << " at rate "
                            << file->voice().rate << Qt::endl;
        return 0;
    }
    // say needs the file and the text, with the text as one argument.
    if (command == QLatin1String("say") && args.size() == 2) {
        const std::optional<CharacterFile> file = readCharacter(args.first(), &error);
        if (!file)
            return fail(error);
        return say(*file, args.at(1), wavPath);
    }
    return usage();
}
