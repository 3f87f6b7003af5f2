// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes at all may sit in a character file: reading them must either give a checked
// character whose art can be drawn, or a message that names the file. Nothing else.
#include "characterfile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

const QString Origin = QStringLiteral("fuzzed.acs");

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "characterfile fuzzer: %s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

// Drawing is what the figure does with an accepted file; it must cope with whatever passed.
void drawEveryPart(const CharacterFile &file)
{
    QSvgRenderer renderer(file.svg());
    if (!renderer.isValid())
        fault("accepted art that cannot be drawn", file.identifier());
    const CharacterAnimations a = file.animations();
    QStringList ids{ a.body, a.moveBody, a.eyesOpen, a.mouthClosed };
    ids += a.blinkFrames;
    for (const MouthShape &shape : a.mouthShapes)
        ids += shape.elementId;
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const QString &id : std::as_const(ids)) {
        if (!renderer.elementExists(id))
            fault("accepted a file that misses an element", id);
        renderer.render(&painter, id, QRectF(0, 0, 32, 32));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Drawing text in the art needs fonts, and fonts need an application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<CharacterFile> file = CharacterFile::parse(bytes, Origin, &error);
    if (!file) {
        if (!error.contains(Origin))
            fault("a refusal that does not name the file", error);
        return 0;
    }
    if (!error.isEmpty())
        fault("an accepted file with an error", error);
    if (file->identifier().isEmpty())
        fault("an accepted file without an identifier", QString());
    drawEveryPart(*file);
    return 0;
}
