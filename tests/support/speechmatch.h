// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEECHMATCH_H
#define TALVORO_SPEECHMATCH_H

// Finding a known sound (16 kHz mono s16le, as synthesised) inside a recording of what played.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

/** @brief Where a reference sound sits best in a recording, and how alike the two are there. */
struct SpeechMatch
{
    double score = 0;      // normalised cross-correlation: 1 for the very same sound
    qsizetype offset = -1; // in samples, into the recording
};

inline QList<double> speechSamples(const QByteArray &pcm)
{
    QList<double> out(pcm.size() / 2);
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = s[i];
    return out;
}

inline double correlationAt(const QList<double> &signal, const QList<double> &reference,
                            qsizetype lag)
{
    double sr = 0, ss = 0, rr = 0;
    for (qsizetype i = 0; i < reference.size(); ++i) {
        const double s = signal.at(lag + i);
        sr += s * reference.at(i);
        ss += s * s;
        rr += reference.at(i) * reference.at(i);
    }
    return ss > 0 && rr > 0 ? sr / std::sqrt(ss * rr) : 0;
}

// The sound without the stretches of exact silence inside it, 5 ms or longer: where a sound
// server ran dry for a moment on a busy machine, the rest of the sound still lines up with the
// reference. Silence at either end stays. *kept receives where each sample came from.
inline QList<double> withoutGaps(const QList<double> &x, QList<qsizetype> *kept)
{
    constexpr qsizetype Gap = 80;
    QList<double> out;
    out.reserve(x.size());
    kept->clear();
    kept->reserve(x.size());
    qsizetype i = 0;
    while (i < x.size()) {
        if (x.at(i) != 0) {
            out << x.at(i);
            *kept << i++;
            continue;
        }
        qsizetype j = i;
        while (j < x.size() && x.at(j) == 0)
            ++j;
        if (i == 0 || j == x.size() || j - i < Gap) {
            for (qsizetype k = i; k < j; ++k) {
                out << 0;
                *kept << k;
            }
        }
        i = j;
    }
    return out;
}

// The correlation of reference placed at lag in signal, where the sound may have slipped once,
// by up to 25 ms either way, at a 100 ms boundary of the reference: a sound server that stalls
// for a moment on a busy machine plays silence for a cycle and then drops a cycle of what it
// was given, or only one of the two. Interior silences are taken out before (withoutGaps), but
// where a cycle was also dropped what follows comes early by that much, and only a slip lines
// it up again. One slip: a sound cut short or with a stretch missing still scores low, and so
// does a different number that happens to share most of its words.
inline double slippedCorrelation(const QList<double> &signal, const QList<double> &reference,
                                 qsizetype lag)
{
    constexpr qsizetype Piece = 1600;
    constexpr qsizetype Slip = 400;
    const qsizetype pieces = (reference.size() + Piece - 1) / Piece;
    const qsizetype shifts = 2 * Slip + 1;
    const double *x = signal.constData();
    const double *r = reference.constData();
    // Per shift: the running sums of signal x reference and of signal squared, piece by piece.
    std::vector<double> sr((pieces + 1) * shifts, 0), ss((pieces + 1) * shifts, 0);
    std::vector<bool> fits(shifts, true);
    double rr = 0;
    for (qsizetype i = 0; i < reference.size(); ++i)
        rr += r[i] * r[i];
    for (qsizetype s = 0; s < shifts; ++s) {
        const qsizetype start = lag + s - Slip;
        if (start < 0 || start + reference.size() > signal.size()) {
            fits[s] = false;
            continue;
        }
        for (qsizetype k = 0; k < pieces; ++k) {
            double a = 0, b = 0;
            for (qsizetype i = k * Piece; i < std::min((k + 1) * Piece, reference.size()); ++i) {
                a += x[start + i] * r[i];
                b += x[start + i] * x[start + i];
            }
            sr[(k + 1) * shifts + s] = sr[k * shifts + s] + a;
            ss[(k + 1) * shifts + s] = ss[k * shifts + s] + b;
        }
    }
    // Each side of the slip takes the shift that fits it best; the energies of nearby shifts
    // differ too little to change that choice.
    double best = 0;
    for (qsizetype k = 0; k <= pieces; ++k) { // the slip: before piece k
        qsizetype before = -1, after = -1;
        for (qsizetype s = 0; s < shifts; ++s) {
            if (!fits[s])
                continue;
            if (before < 0 || sr[k * shifts + s] > sr[k * shifts + before])
                before = s;
            const auto rest = [&](qsizetype t) {
                return sr[pieces * shifts + t] - sr[k * shifts + t];
            };
            if (after < 0 || rest(s) > rest(after))
                after = s;
        }
        if (before < 0)
            break;
        const double num =
            sr[k * shifts + before] + (sr[pieces * shifts + after] - sr[k * shifts + after]);
        const double energy =
            ss[k * shifts + before] + (ss[pieces * shifts + after] - ss[k * shifts + after]);
        if (energy > 0 && rr > 0)
            best = std::max(best, num / std::sqrt(energy * rr));
    }
    return best;
}

// Whether a match may allow for one slip (slippedCorrelation).
enum class Slips { Allowed, None };

// The best normalised cross-correlation of reference anywhere in signal at or after sample
// `from`, interior silences of 5 ms or more left out of both (the offset is into signal). Loudness
// envelopes find the candidate places, samples confirm them; only the few places whose envelopes
// fit best are confirmed, which keeps long recordings cheap.
inline SpeechMatch findSpeech(const QByteArray &signalPcm, const QByteArray &referencePcm,
                              qsizetype from = 0, double envelopeFloor = 0.8,
                              Slips slips = Slips::Allowed)
{
    QList<qsizetype> signalPlaces, referencePlaces;
    const QList<double> signal = withoutGaps(
        speechSamples(signalPcm).mid(std::min(from, signalPcm.size() / 2)), &signalPlaces);
    const QList<double> reference = withoutGaps(speechSamples(referencePcm), &referencePlaces);
    SpeechMatch best;
    if (reference.isEmpty() || signal.size() < reference.size())
        return best;
    // Loudness every 10 ms over 40 ms: the voice's loudness wobbles with a 20 ms period, which
    // a shorter window would turn into a pattern that depends on where the frames start.
    constexpr int Frame = 160;
    constexpr int Window = 640;
    constexpr int Candidates = 4;
    auto envelope = [](const QList<double> &x, qsizetype start) {
        QList<double> e;
        for (qsizetype i = start; i + Window <= x.size(); i += Frame) {
            double sum = 0;
            for (int j = 0; j < Window; ++j)
                sum += x.at(i + j) * x.at(i + j);
            e << std::sqrt(sum / Window);
        }
        return e;
    };
    const QList<double> es = envelope(signal, 0);
    const QList<double> er = envelope(reference, 0);
    QList<std::pair<double, qsizetype>> places;
    for (qsizetype frameLag = 0; frameLag + er.size() <= es.size(); ++frameLag) {
        const double fit = correlationAt(es, er, frameLag);
        if (fit >= envelopeFloor)
            places.append({ fit, frameLag });
    }
    std::sort(places.begin(), places.end(), std::greater<>());
    QList<qsizetype> confirmed;
    for (const auto &[fit, frameLag] : places) {
        // Neighbours of a place already confirmed are covered by its search.
        if (confirmed.size() == Candidates
            || std::any_of(confirmed.cbegin(), confirmed.cend(),
                           [lag = frameLag](qsizetype c) { return std::abs(c - lag) <= 2; }))
            continue;
        confirmed << frameLag;
        const qsizetype first = std::max<qsizetype>(0, (frameLag - 2) * Frame);
        for (qsizetype lag = first;
             lag <= (frameLag + 2) * Frame && lag + reference.size() <= signal.size(); ++lag) {
            const double score = correlationAt(signal, reference, lag);
            if (score > best.score)
                best = { score, lag };
        }
    }
    // A place that fits well but not wholly may have slipped (above).
    if (slips == Slips::Allowed && best.score >= 0.5 && best.score < 0.98)
        best.score = std::max(best.score, slippedCorrelation(signal, reference, best.offset));
    if (best.offset >= 0)
        best.offset = from + signalPlaces.at(best.offset);
    return best;
}

inline double bestMatch(const QByteArray &signalPcm, const QByteArray &referencePcm)
{
    return findSpeech(signalPcm, referencePcm).score;
}

// How well a sound the test must not hear matches: with no slip, which would let a different
// number line its last word up with the one said. A slip is what a server does to a sound
// heard; the game saying the wrong one in the same moment is not what this must allow for.
inline double decoyMatch(const QByteArray &signalPcm, const QByteArray &referencePcm)
{
    return findSpeech(signalPcm, referencePcm, 0, 0.8, Slips::None).score;
}

// Milliseconds (1 ms = 16 samples) in which the sound is well above silence.
inline int loudMs(const QByteArray &pcm)
{
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i + 16 <= pcm.size() / 2; i += 16) {
        if (std::abs(s[i]) > 500)
            ++loud;
    }
    return loud;
}

inline bool setDefaultSink(const QString &sink)
{
    return QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("set-default-sink"), sink })
        == 0;
}

#endif
