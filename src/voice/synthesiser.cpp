// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesiser.h"

#include <flite/flite.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

// The voice of VoiceSettings::BuiltInVoice.
extern "C" cst_voice *register_cmu_us_slt(const char *voxdir);

namespace {

struct FliteVoice
{
    cst_voice *voice = nullptr;
    float defaultPitch = 0;
};

// flite's lexicon, voice and feature tables are shared by every caller.
std::mutex &fliteMutex()
{
    static std::mutex *mutex = new std::mutex; // never destroyed: a worker may still hold it
    return *mutex;
}

FliteVoice &fliteVoice()
{
    static FliteVoice v;
    if (!v.voice) {
        flite_init();
        v.voice = register_cmu_us_slt(nullptr);
        v.defaultPitch = get_param_float(v.voice->features, "int_f0_target_mean", 0);
    }
    return v;
}

// flite draws the noise in its voice from rand(). Seeded afresh for every utterance, the same
// words always make the same sound, whatever was said before them and on whichever thread.
constexpr unsigned NoiseSeed = 1;

// A sample quieter than this part of the clip's loudest is not yet audible speech.
constexpr int OnsetFraction = 100;

int msToSamples(float seconds)
{
    return int(seconds * SpeechClip::SampleRate + 0.5f);
}

} // namespace

bool Synthesiser::hasVoice(const QString &name)
{
    return name == VoiceSettings::BuiltInVoice;
}

SpeechClip Synthesiser::synthesise(const QString &words, const VoiceSettings &settings)
{
    SpeechClip clip;
    if (words.trimmed().isEmpty())
        return clip;

    std::lock_guard lock(fliteMutex());
    FliteVoice &v = fliteVoice();
    const double rate = settings.rate > 0 ? settings.rate : 1.0;
    feat_set_float(v.voice->features, "duration_stretch", float(1.0 / rate));
    feat_set_float(v.voice->features, "int_f0_target_mean",
                   settings.pitch > 0 ? float(settings.pitch) : v.defaultPitch);

    std::srand(NoiseSeed);
    cst_utterance *utterance = flite_synth_text(words.toUtf8().constData(), v.voice);
    if (!utterance)
        return clip;
    cst_wave *wave = utt_wave(utterance);
    if (!wave || wave->num_samples <= 0) {
        delete_utterance(utterance);
        return clip;
    }
    if (wave->sample_rate != SpeechClip::SampleRate)
        cst_wave_resample(wave, SpeechClip::SampleRate);

    struct Segment
    {
        QString name;
        float end;
    };
    QList<Segment> segments;
    for (cst_item *s = relation_head(utt_relation(utterance, "Segment")); s; s = item_next(s))
        segments.append(
            { QString::fromLatin1(item_feat_string(s, "name")), item_feat_float(s, "end") });

    // flite opens and closes every utterance with a pause of about 0.2 s; a brisk character
    // does not keep it.
    const int total = wave->num_samples;
    int first = 0;
    int last = total;
    const auto isPause = [](const Segment &s) { return s.name == QLatin1String("pau"); };
    if (segments.size() > 1 && isPause(segments.front()))
        first =
            std::max(0, msToSamples(segments.front().end) - LeadMs * SpeechClip::SampleRate / 1000);
    if (segments.size() > 1 && isPause(segments.back()))
        last = std::min(total,
                        msToSamples(segments.at(segments.size() - 2).end)
                            + TailMs * SpeechClip::SampleRate / 1000);
    if (last <= first) {
        first = 0;
        last = total;
    }
    // Nor does it keep the near-silence a word may open with (the closure before the burst of
    // "Correct"'s k): a reply starts to be heard the moment it starts to play.
    const short *const pcm = wave->samples;
    const auto loudness = [](short a, short b) { return std::abs(int(a)) < std::abs(int(b)); };
    const int level =
        std::abs(int(*std::max_element(pcm + first, pcm + last, loudness))) / OnsetFraction;
    const short *const audible = std::find_if(
        pcm + first, pcm + last, [level](short s) { return std::abs(int(s)) > level; });
    if (audible != pcm + last)
        first = std::max(first, int(audible - pcm) - LeadMs * SpeechClip::SampleRate / 1000);

    clip.pcm = QByteArray(reinterpret_cast<const char *>(wave->samples + first),
                          qsizetype(last - first) * 2);
    const int offsetMs = first * 1000 / SpeechClip::SampleRate;
    const int lengthMs = clip.durationMs();
    for (const Segment &s : segments) {
        const int endMs = std::clamp(int(s.end * 1000 + 0.5f) - offsetMs, 0, lengthMs);
        clip.track.append({ s.name, endMs });
    }
    delete_utterance(utterance);
    return clip;
}
