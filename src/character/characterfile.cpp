// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

// Only elements in this namespace count as the SVG root; the character metadata must sit in the
// second namespace.
const QString SvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString CharacterNamespace = QStringLiteral("urn:x-talvoro:character");
const QString SupportedFormat = QStringLiteral("1");
// Deeper nesting than any drawing needs; the renderer walks the tree recursively.
constexpr int MaxDepth = 128;
// Five <shape> children plus the closed mouth meet this minimum.
constexpr int MinMouthShapes = 6; // the closed mouth included

// Every message names its origin, a path or a bare file name, so the user sees which file was
// refused.
QString fileMessage(const QString &origin, const QString &what)
{
    return QStringLiteral("Character file \"%1\": %2").arg(origin, what);
}

QString megabytes(qint64 bytes)
{
    // For example, 1572864 bytes gives "1.5 MB".
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QStringList words(QStringView text)
{
    // Runs of whitespace split and empty parts are dropped: "  a  b " gives ["a","b"], and an
    // empty or missing attribute gives an empty list.
    return text.toString().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool isFragment(QStringView value)
{
    return value.trimmed().startsWith(u'#');
}

// An embedded picture is acceptable only when its bytes really are PNG or JPEG: the renderer
// hands them to whichever image reader claims them, and an SVG reader would follow links again.
bool isEmbeddedRasterImage(QStringView value, QString *why)
{
    static const QRegularExpression shape(
        QStringLiteral("^data:image/(png|jpeg|jpg);base64,([A-Za-z0-9+/=\\s]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The whole trimmed value must match: a media type of png, jpeg or jpg, case ignored, then
    // only base64 characters and whitespace after the comma.
    const QString text = value.trimmed().toString();
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch() || text.count(QStringLiteral("base64,")) != 1) {
        *why = QStringLiteral("only base64 PNG or JPEG data may be embedded");
        return false;
    }
    QString encoded = match.captured(2);
    // Whitespace is stripped so that line-wrapped data still decodes under the strict mode below,
    // which fails on any character outside the alphabet.
    encoded.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *why = QStringLiteral("the embedded data is not valid base64");
        return false;
    }
    const QByteArray &bytes = *decoded;
    // The decoded bytes must begin with the standard PNG signature or the JPEG start-of-image
    // marker; the declared media type is not compared with which one it is.
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n") && !bytes.startsWith("\xff\xd8\xff")) {
        *why = QStringLiteral("the embedded data is neither PNG nor JPEG");
        return false;
    }
    return true;
}

// Every url(...) in a style must point inside the document.
bool hasOnlyLocalUrls(QStringView text)
{
    // Captures the target after url( up to a quote, whitespace or ')'. url('#grad') passes, while
    // url(other.svg#a) and an empty url() both fail, because their capture does not start with
    // '#'.
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*['\"]?\\s*([^'\"\\s)]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        if (!it.next().captured(1).startsWith(u'#'))
            return false;
    }
    return true;
}

bool mentionsImport(QStringView text)
{
    // A plain substring match, case ignored: any text containing "@import" is refused, even where
    // it would not act as a rule.
    return text.contains(QLatin1String("@import"), Qt::CaseInsensitive);
}

} // namespace

/** @brief Reads one character document: checks the art is self-contained, then the metadata. */
class CharacterFileParser
{
public:
    // Only a reference to the bytes is kept, so they must outlive the parser. parse() copies them
    // into the result.
    CharacterFileParser(const QByteArray &bytes, const QString &origin)
        : m_bytes(bytes)
        , m_origin(origin)
    { }

    std::optional<CharacterFile> parse(QString *error);

private:
    bool fail(const QString &what);
    bool checkElement(const QXmlStreamReader &xml);
    bool readCharacter(QXmlStreamReader &xml);
    bool readVoice(const QXmlStreamAttributes &attributes);
    bool readMouthShape(const QXmlStreamAttributes &attributes);
    bool readInt(const QXmlStreamAttributes &attributes, const QString &element,
                 const QString &name, int low, int high, int *value);
    bool readDouble(const QXmlStreamAttributes &attributes, const QString &element,
                    const QString &name, double low, double high, double *value);
    bool readId(const QXmlStreamAttributes &attributes, const QString &element, const QString &name,
                QString *value);
    bool checkComplete();
    bool checkArt();

    const QByteArray &m_bytes;
    const QString m_origin;
    QString m_error;
    CharacterFile m_file;
    bool m_seenCharacter = false;
    bool m_seenBody = false;
    bool m_seenEyes = false;
    bool m_seenMouth = false;
    QSet<QString> m_phonemes;
};

// Keeps only the first message, so later failures during the same parse cannot replace the real
// cause. It always returns false, which lets callers write return fail(...).
bool CharacterFileParser::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = fileMessage(m_origin, what);
    return false;
}

std::optional<CharacterFile> CharacterFileParser::parse(QString *error)
{
    QXmlStreamReader xml(m_bytes);
    int depth = 0;
    bool rootSeen = false;
    // Reads event by event and stops at the first recorded error. DOCTYPE, entity references and
    // processing instructions are refused wherever they appear.
    while (!xml.atEnd() && m_error.isEmpty()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("a DOCTYPE declaration is not allowed (entities could pull in "
                                "other files or blow up the document)"));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("the entity reference &%1; is not allowed")
                     .arg(xml.name().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            fail(QStringLiteral("the processing instruction <?%1?> is not allowed")
                     .arg(xml.processingInstructionTarget().toString()));
            break;
        case QXmlStreamReader::StartElement:
            // Only the first start element is tested for being an SVG root; each later element
            // goes straight to the depth and attribute checks.
            if (!rootSeen) {
                rootSeen = true;
                if (xml.name() != QLatin1String("svg") || xml.namespaceUri() != SvgNamespace) {
                    fail(QStringLiteral("not a character file: the document is not SVG"));
                    break;
                }
            }
            // depth counts open elements and is lowered on each end tag, so the 129th level of
            // nesting fails.
            if (++depth > MaxDepth) {
                fail(QStringLiteral("elements are nested more than %1 deep").arg(MaxDepth));
                break;
            }
            if (!checkElement(xml))
                break;
            // A <character> is accepted at any depth of the SVG, but any other element in that
            // namespace outside it is an error.
            if (xml.namespaceUri() == CharacterNamespace) {
                if (xml.name() != QLatin1String("character")) {
                    fail(QStringLiteral("<%1> belongs inside <character>")
                             .arg(xml.name().toString()));
                    break;
                }
                readCharacter(xml);
                --depth; // readCharacter() consumed the end tag
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        // Text content, such as the body of a <style> element, gets the same @import and url()
        // checks as attribute values.
        case QXmlStreamReader::Characters:
            if (mentionsImport(xml.text()))
                fail(QStringLiteral("style sheets may not @import other files"));
            else if (!hasOnlyLocalUrls(xml.text()))
                fail(QStringLiteral("a style refers to something outside the file with url()"));
            break;
        default:
            break;
        }
    }
    // The reader's own error is reported only when no check failed first, so it never hides the
    // earlier, more specific message.
    if (m_error.isEmpty() && xml.hasError()) {
        fail(QStringLiteral("not well-formed XML at line %1, column %2: %3")
                 .arg(xml.lineNumber())
                 .arg(xml.columnNumber())
                 .arg(xml.errorString()));
    }
    if (m_error.isEmpty())
        checkComplete() && checkArt();
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return std::nullopt;
    }
    m_file.m_svg = m_bytes;
    return m_file;
}

bool CharacterFileParser::checkElement(const QXmlStreamReader &xml)
{
    // Each attribute is matched by its local name, so a namespaced href, such as an xlink one,
    // falls under the href rule too. Every value, href or not, gets the @import and url() checks.
    const QString element = xml.name().toString();
    const auto attributes = xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView value = attribute.value();
        if (attribute.name() == QLatin1String("href")) {
            if (isFragment(value))
                continue;
            QString why;
            // why stays empty unless an <image> carries data: that failed, so the generic message
            // covers every other outside reference. The value is cut to 80 characters in the
            // message.
            if (element == QLatin1String("image") && value.trimmed().startsWith(u"data:"))
                if (isEmbeddedRasterImage(value, &why))
                    continue;
            if (why.isEmpty())
                why = QStringLiteral("only references inside the file (\"#id\") and embedded "
                                     "PNG or JPEG data are allowed");
            return fail(QStringLiteral("<%1> refers to \"%2\": %3")
                            .arg(element, value.left(80).toString(), why));
        }
        if (mentionsImport(value))
            return fail(QStringLiteral("<%1> may not @import other files").arg(element));
        if (!hasOnlyLocalUrls(value))
            return fail(QStringLiteral("<%1> refers to something outside the file with url()")
                            .arg(element));
    }
    return true;
}

bool CharacterFileParser::readId(const QXmlStreamAttributes &attributes, const QString &element,
                                 const QString &name, QString *value)
{
    // Required: a missing or blank attribute fails. Whether the id exists in the art is checked
    // later, in checkArt().
    const QString text = attributes.value(name).trimmed().toString();
    if (text.isEmpty()) {
        return fail(QStringLiteral("<%1> needs the attribute %2 (an element id of the art)")
                        .arg(element, name));
    }
    *value = text;
    return true;
}

bool CharacterFileParser::readInt(const QXmlStreamAttributes &attributes, const QString &element,
                                  const QString &name, int low, int high, int *value)
{
    // Optional: a missing attribute leaves *value at its default. A present one must parse and lie
    // within [low, high] inclusive, so duration-ms="6000" on <appear> fails.
    if (!attributes.hasAttribute(name))
        return true;
    bool ok = false;
    const int number = attributes.value(name).trimmed().toInt(&ok);
    if (!ok || number < low || number > high) {
        return fail(QStringLiteral("<%1 %2=\"%3\">: expected a whole number from %4 to %5")
                        .arg(element, name, attributes.value(name).toString())
                        .arg(low)
                        .arg(high));
    }
    *value = number;
    return true;
}

bool CharacterFileParser::readDouble(const QXmlStreamAttributes &attributes, const QString &element,
                                     const QString &name, double low, double high, double *value)
{
    if (!attributes.hasAttribute(name))
        return true;
    bool ok = false;
    // The negated range test also rejects NaN, since every comparison with NaN is false.
    const double number = attributes.value(name).trimmed().toDouble(&ok);
    if (!ok || !(number >= low && number <= high)) {
        return fail(QStringLiteral("<%1 %2=\"%3\">: expected a number from %4 to %5")
                        .arg(element, name, attributes.value(name).toString())
                        .arg(low)
                        .arg(high));
    }
    *value = number;
    return true;
}

bool CharacterFileParser::readVoice(const QXmlStreamAttributes &attributes)
{
    // The name is optional but, when present, must be 1 to 64 ASCII letters, digits or
    // underscores. The && chain stops at the first bad number.
    static const QRegularExpression voiceName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    VoiceSettings &voice = m_file.m_voice;
    if (attributes.hasAttribute(QStringLiteral("name"))) {
        const QString name = attributes.value(QStringLiteral("name")).trimmed().toString();
        if (!voiceName.match(name).hasMatch())
            return fail(QStringLiteral("<voice name=\"%1\">: not a voice name").arg(name));
        voice.voice = name;
    }
    return readDouble(attributes, QStringLiteral("voice"), QStringLiteral("rate"), 0.25, 4.0,
                      &voice.rate)
        && readDouble(attributes, QStringLiteral("voice"), QStringLiteral("pitch"), 0.0, 500.0,
                      &voice.pitch);
}

bool CharacterFileParser::readMouthShape(const QXmlStreamAttributes &attributes)
{
    MouthShape shape;
    if (!readId(attributes, QStringLiteral("shape"), QStringLiteral("id"), &shape.elementId))
        return false;
    // Phonemes are unique across every shape of the file, tracked in m_phonemes: "AA AE" in one
    // shape and "AE" in another fails, and so does "AA AA" within a single shape, because each is
    // inserted as it is checked.
    shape.phonemes = words(attributes.value(QStringLiteral("phonemes")));
    if (shape.phonemes.isEmpty()) {
        return fail(QStringLiteral("<shape id=\"%1\"> lists no phonemes").arg(shape.elementId));
    }
    for (const QString &phoneme : std::as_const(shape.phonemes)) {
        if (m_phonemes.contains(phoneme)) {
            return fail(
                QStringLiteral("the phoneme \"%1\" has more than one mouth shape").arg(phoneme));
        }
        m_phonemes.insert(phoneme);
    }
    m_file.m_animations.mouthShapes.append(shape);
    return true;
}

bool CharacterFileParser::readCharacter(QXmlStreamReader &xml)
{
    if (m_seenCharacter)
        return fail(QStringLiteral("more than one <character> element"));
    m_seenCharacter = true;
    const auto attributes = xml.attributes();
    // The format must be exactly "1" after trimming, and the identifier 1 to 64 letters, digits,
    // '_' or '-'.
    const QString format = attributes.value(QStringLiteral("format")).trimmed().toString();
    if (format.isEmpty())
        return fail(QStringLiteral("<character> does not say its format version"));
    if (format != SupportedFormat) {
        return fail(QStringLiteral("format version %1 is not supported (this program reads "
                                   "version %2)")
                        .arg(format, SupportedFormat));
    }
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    m_file.m_identifier = attributes.value(QStringLiteral("identifier")).trimmed().toString();
    if (!identifier.match(m_file.m_identifier).hasMatch()) {
        return fail(QStringLiteral("<character> needs an identifier of letters, digits, '_' "
                                   "or '-'"));
    }

    CharacterAnimations &animations = m_file.m_animations;
    // Each child is attribute-checked, read, then skipped to its end tag. This loop ends by
    // consuming </character>, which is why parse() lowers its depth afterwards.
    while (xml.readNextStartElement()) {
        if (!checkElement(xml))
            return false;
        const auto a = xml.attributes();
        const QString name = xml.name().toString();
        bool ok = true;
        if (xml.namespaceUri() != CharacterNamespace) {
            ok = fail(QStringLiteral("<%1> does not belong inside <character>").arg(name));
        } else if (name == QLatin1String("voice")) {
            ok = readVoice(a);
        } else if (name == QLatin1String("appear")) {
            ok = readInt(a, name, QStringLiteral("duration-ms"), 0, 5000, &animations.appearMs);
        } else if (name == QLatin1String("body")) {
            m_seenBody = true;
            ok = readId(a, name, QStringLiteral("rest"), &animations.body)
                && readId(a, name, QStringLiteral("move"), &animations.moveBody)
                && readDouble(a, name, QStringLiteral("lean-degrees"), -30, 30,
                              &animations.moveLeanDegrees);
        } else if (name == QLatin1String("eyes")) {
            m_seenEyes = true;
            // The blink list is read before the chain, and the min/max comparison comes after both
            // are read, so a missing bound keeps its default in that comparison.
            animations.blinkFrames = words(a.value(QStringLiteral("blink")));
            ok = readId(a, name, QStringLiteral("open"), &animations.eyesOpen)
                && readInt(a, name, QStringLiteral("frame-ms"), 10, 1000, &animations.blinkFrameMs)
                && readInt(a, name, QStringLiteral("min-interval-ms"), 100, 60000,
                           &animations.blinkMinIntervalMs)
                && readInt(a, name, QStringLiteral("max-interval-ms"), 100, 60000,
                           &animations.blinkMaxIntervalMs);
            if (ok && animations.blinkFrames.isEmpty())
                ok = fail(QStringLiteral("<eyes> needs blink frames (blink=\"id id ...\")"));
            if (ok && animations.blinkMinIntervalMs > animations.blinkMaxIntervalMs)
                ok = fail(QStringLiteral("<eyes>: min-interval-ms is above max-interval-ms"));
        } else if (name == QLatin1String("mouth")) {
            m_seenMouth = true;
            // The closed id is required; then each <shape> child is read and skipped to its end.
            // The inner loop stops at the first failure.
            ok = readId(a, name, QStringLiteral("closed"), &animations.mouthClosed);
            while (ok && xml.readNextStartElement()) {
                if (!checkElement(xml))
                    return false;
                if (xml.namespaceUri() != CharacterNamespace
                    || xml.name() != QStringLiteral("shape")) {
                    ok = fail(QStringLiteral("<%1> does not belong inside <mouth>")
                                  .arg(xml.name().toString()));
                } else {
                    ok = readMouthShape(xml.attributes());
                    xml.skipCurrentElement();
                }
            }
            continue; // the loop above consumed </mouth>
        } else {
            ok = fail(QStringLiteral("unknown element <%1> inside <character>").arg(name));
        }
        if (!ok)
            return false;
        xml.skipCurrentElement();
    }
    // A failure recorded inside the <mouth> loop reaches the caller here, since that branch skips
    // the ok test.
    return m_error.isEmpty();
}

bool CharacterFileParser::checkComplete()
{
    if (!m_seenCharacter) {
        return fail(QStringLiteral("not a character file: the SVG carries no <character> "
                                   "element in the namespace %1")
                        .arg(CharacterNamespace));
    }
    if (!m_seenBody)
        return fail(QStringLiteral("<character> has no <body>"));
    if (!m_seenEyes)
        return fail(QStringLiteral("<character> has no <eyes>"));
    if (!m_seenMouth)
        return fail(QStringLiteral("<character> has no <mouth>"));
    // One is added for the closed mouth, which is not among mouthShapes.
    const qsizetype shapes = m_file.m_animations.mouthShapes.size() + 1;
    if (shapes < MinMouthShapes) {
        return fail(QStringLiteral("<mouth> has %1 shapes, the closed one included; at least "
                                   "%2 are needed")
                        .arg(shapes)
                        .arg(MinMouthShapes));
    }
    return true;
}

bool CharacterFileParser::checkArt()
{
    // The art must render and have a non-empty view box. Every referenced id, body, move, eyes,
    // closed mouth, each blink frame and each shape, must name an element, so blink="b1 b2" needs
    // both b1 and b2.
    QSvgRenderer renderer(m_bytes);
    if (!renderer.isValid())
        return fail(QStringLiteral("the art cannot be drawn (invalid SVG)"));
    if (renderer.viewBoxF().isEmpty())
        return fail(QStringLiteral("the art has no size (give the SVG a width and height)"));
    const CharacterAnimations &a = m_file.m_animations;
    QStringList ids{ a.body, a.moveBody, a.eyesOpen, a.mouthClosed };
    ids += a.blinkFrames;
    for (const MouthShape &shape : a.mouthShapes)
        ids += shape.elementId;
    for (const QString &id : std::as_const(ids)) {
        if (!renderer.elementExists(id))
            return fail(QStringLiteral("the art has no element with the id \"%1\"").arg(id));
    }
    return true;
}

QString CharacterFile::locate(const QString &fileName, const QStringList &dirs, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error = fileMessage(fileName, what);
        return QString();
    };
    if (fileName.isEmpty())
        return refuse(QStringLiteral("no file name given"));
    // Only a bare name is accepted: separators and NUL are refused, and so is ".." anywhere in the
    // name, so "a..svg" fails too.
    if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.contains(u'\0')
        || fileName.contains(QLatin1String("..")) || fileName == QLatin1String(".")) {
        return refuse(QStringLiteral("a character is named by its bare file name, without a "
                                     "directory"));
    }
    // Directories are tried in order, empty entries skipped, and the first regular file found
    // wins. On failure the message lists the searched directories with native separators.
    for (const QString &dir : dirs) {
        if (dir.isEmpty())
            continue;
        const QFileInfo info(QDir(dir), fileName);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    QStringList searched;
    for (const QString &dir : dirs) {
        if (!dir.isEmpty())
            searched += QDir::toNativeSeparators(dir);
    }
    return refuse(searched.isEmpty() ? QStringLiteral("not found (no directory to look in)")
                                     : QStringLiteral("not found in %1").arg(searched.join(u", ")));
}

std::optional<CharacterFile> CharacterFile::read(const QString &path, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error = fileMessage(path, what);
        return std::nullopt;
    };
    QFile file(path);
    const QFileInfo info(file);
    // Existence, file type and size are checked before the file is opened, so an oversized file is
    // refused without being read.
    if (!info.exists())
        return refuse(QStringLiteral("no such file"));
    if (!info.isFile())
        return refuse(QStringLiteral("not a regular file"));
    if (info.size() > MaxFileSize) {
        return refuse(QStringLiteral("too large (%1; at most %2)")
                          .arg(megabytes(info.size()), megabytes(MaxFileSize)));
    }
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be opened: %1").arg(file.errorString()));
    // The file may have grown since it was measured: never read more than the limit allows.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // Holding one byte beyond the limit proves the file grew past it after being measured.
    if (bytes.size() > MaxFileSize)
        return refuse(QStringLiteral("too large (more than %1)").arg(megabytes(MaxFileSize)));
    return parse(bytes, path, error);
}

std::optional<CharacterFile> CharacterFile::parse(const QByteArray &bytes, const QString &origin,
                                                  QString *error)
{
    // The parser is a temporary that lives only for this expression, so its reference to bytes
    // stays valid throughout.
    return CharacterFileParser(bytes, origin).parse(error);
}
