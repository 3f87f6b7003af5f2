// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <optional>

// Progressive JPEGs are decoded whole by libjpeg, whatever part is asked for; beyond this many
// pixels that would need hundreds of megabytes, so such files are refused instead.
static constexpr qint64 MaxProgressivePixels = 40'000'000;

// Where the JPEG's frame header says how large the picture is and how it is coded.
struct JpegFrameHeader
{
    QSize size;
    bool progressive = false;
    bool arithmetic = false;
};

// What a walk through a complete JPEG stream found.
struct JpegStream
{
    JpegFrameHeader frame;
    // From the first scan's data to the end-of-image marker.
    qint64 scanBytes = 0;
};

/**
 * @brief Reads a file forward in chunks: the scan data of any picture costs a bounded buffer,
 * and what follows the end of the JPEG stream is never read.
 */
class ChunkReader
{
public:
    explicit ChunkReader(QFile &file)
        : m_file(file)
    { }

    std::optional<quint8> byte()
    {
        if (m_at == m_chunk.size() && !refill())
            return std::nullopt;
        return quint8(m_chunk[m_at++]);
    }

    std::optional<int> word()
    {
        const std::optional<quint8> high = byte();
        const std::optional<quint8> low = byte();
        if (!high || !low)
            return std::nullopt;
        return (*high << 8) | *low;
    }

    // False when the file ends first.
    bool skip(qint64 count)
    {
        if (count <= m_chunk.size() - m_at) {
            m_at += count;
            return true;
        }
        const qint64 to = position() + count;
        m_chunk.clear();
        m_at = 0;
        return to <= m_file.size() && m_file.seek(to);
    }

    // The code of the marker that stands next: 0 where something else stands, nothing where
    // the file ends.
    std::optional<quint8> marker()
    {
        const std::optional<quint8> first = byte();
        if (first != 0xFF)
            return first ? std::optional<quint8>(0) : std::nullopt;
        return codeAfterFill();
    }

    // Moves through entropy-coded data to the code of the marker that ends it: within the data
    // a 0xFF is followed by a stuffed zero byte or belongs to a restart marker.
    std::optional<quint8> skipScanData()
    {
        while (true) {
            const char *from = m_chunk.constData() + m_at;
            const auto *ff =
                static_cast<const char *>(std::memchr(from, 0xFF, m_chunk.size() - m_at));
            if (!ff) {
                if (!refill())
                    return std::nullopt;
                continue;
            }
            m_at += ff - from + 1;
            const std::optional<quint8> code = codeAfterFill();
            if (!code || !(*code == 0x00 || isRestart(*code)))
                return code;
        }
    }

    qint64 position() const { return m_file.pos() - (m_chunk.size() - m_at); }

    static bool isRestart(quint8 code) { return code >= 0xD0 && code <= 0xD7; }

private:
    // Any number of 0xFF bytes may pad a marker.
    std::optional<quint8> codeAfterFill()
    {
        std::optional<quint8> code = byte();
        while (code == 0xFF)
            code = byte();
        return code;
    }

    bool refill()
    {
        m_chunk = m_file.read(ChunkBytes);
        m_at = 0;
        return !m_chunk.isEmpty();
    }

    static constexpr qint64 ChunkBytes = 64 * 1024;
    QFile &m_file;
    QByteArray m_chunk;
    qsizetype m_at = 0;
};

static bool isFrameMarker(quint8 code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The start of a frame header's body, after its length.
static std::optional<JpegFrameHeader> readFrameHeader(ChunkReader &in, quint8 code)
{
    in.byte(); // the sample precision
    const std::optional<int> height = in.word();
    const std::optional<int> width = in.word();
    if (!height || !width)
        return std::nullopt;
    JpegFrameHeader header;
    header.size = QSize(*width, *height);
    header.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
    header.arithmetic = code >= 0xC9;
    return header;
}

// Walks the marker segments to the first scan, through each scan's data to the marker that
// ends it, and so on to the end-of-image marker. Whatever a segment holds, an embedded
// thumbnail with its own end-of-image marker too, is skipped whole.
static std::optional<JpegStream> walkStream(QFile &file, QString *why)
{
    ChunkReader in(file);
    if (in.byte() != 0xFF || in.byte() != 0xD8) {
        *why = QStringLiteral("it is not a JPEG picture");
        return std::nullopt;
    }
    std::optional<JpegFrameHeader> frame;
    qint64 scanStart = -1;
    auto fail = [why](const QString &what) -> std::optional<JpegStream> {
        *why = what;
        return std::nullopt;
    };
    auto cutShort = [&] {
        return fail(scanStart < 0
                        ? QStringLiteral("its JPEG header is cut short")
                        : QStringLiteral("the file is cut short (no end-of-image marker)"));
    };

    std::optional<quint8> code = in.marker();
    while (true) {
        if (!code)
            return cutShort();
        if (*code == 0x00)
            return fail(
                QStringLiteral("its JPEG stream is damaged (a marker was expected at byte %1)")
                    .arg(in.position() - 1));
        if (*code == 0xD8)
            return fail(QStringLiteral("the file is cut short (another JPEG stream starts before "
                                       "the end of the picture)"));
        if (*code == 0xD9) {
            if (scanStart < 0)
                return fail(QStringLiteral("it ends before any picture data"));
            return JpegStream{ *frame, in.position() - 2 - scanStart };
        }
        if (*code == 0x01 || ChunkReader::isRestart(*code)) {
            code = in.marker();
            continue;
        }

        const std::optional<int> length = in.word();
        if (!length)
            return cutShort();
        if (*length < 2)
            return fail(QStringLiteral("its JPEG header is damaged"));
        qint64 rest = *length - 2;
        if (isFrameMarker(*code)) {
            // libjpeg sizes its buffers by the first frame header and refuses a second one only
            // once it reaches it, having allocated for the first: the checks below must see the
            // header it decodes by, and there is only one.
            if (frame)
                return fail(
                    QStringLiteral("its JPEG stream is damaged (a second frame header at byte %1)")
                        .arg(in.position() - 4));
            // Precision, height, width and the component count at least.
            if (*length < 8)
                return fail(QStringLiteral("its JPEG frame header is damaged"));
            frame = readFrameHeader(in, *code);
            if (!frame)
                return cutShort();
            rest -= 5;
        }
        if (!in.skip(rest))
            return cutShort();
        if (*code != 0xDA) {
            code = in.marker();
            continue;
        }
        if (!frame)
            return fail(QStringLiteral("it has no JPEG frame header"));
        if (scanStart < 0)
            scanStart = in.position();
        code = in.skipScanData();
    }
}

QImage PictureFile::read(const QString &path, const QSize &area, QString *error)
{
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("Cannot read the picture %1: %2.").arg(path, why);
        return QImage();
    };

    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return fail(QStringLiteral("it is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() == 0)
        return fail(QStringLiteral("the file is empty"));

    QString why;
    const std::optional<JpegStream> stream = walkStream(file, &why);
    if (!stream)
        return fail(why);
    const JpegFrameHeader &frame = stream->frame;
    if (frame.size.isEmpty())
        return fail(QStringLiteral("its JPEG header gives no picture size"));
    if (frame.progressive
        && qint64(frame.size.width()) * frame.size.height() > MaxProgressivePixels)
        return fail(QStringLiteral("the picture is too large (%1 x %2 pixels, progressive)")
                        .arg(frame.size.width())
                        .arg(frame.size.height()));
    // Huffman coding spends at least one bit on every 8 x 8 block; libjpeg would make up the
    // rest of a header's giant size from nothing and show grey, so such a file is broken.
    const qint64 blocks = ((frame.size.width() + 7) / 8) * qint64((frame.size.height() + 7) / 8);
    if (!frame.arithmetic && stream->scanBytes * 8 < blocks)
        return fail(
            QStringLiteral("its picture data is far too short for its size (%1 x %2 pixels)")
                .arg(frame.size.width())
                .arg(frame.size.height()));
    file.seek(0);

    QImageReader reader(&file, "jpeg");
    reader.setAutoTransform(false);
    const QSize shown = frame.size.boundedTo(area);
    if (shown != frame.size)
        reader.setClipRect(QRect(QPoint(0, 0), shown));
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    return image;
}
