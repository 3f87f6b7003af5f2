// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FASTCHARACTERS_H
#define TALVORO_FASTCHARACTERS_H

#include "agent.h"
#include "discardingaudiooutput.h"
#include "figure.h"

#include <memory>

/**
 * @brief The real figure, except that glides and appearances finish at once.
 *
 * The art, the window, the animator and the mouth all stay in play; only the waiting for
 * a glide to cross the screen goes.
 */
class ImmediateFigure : public Figure
{
public:
    explicit ImmediateFigure(std::unique_ptr<Figure> figure)
        : m_figure(std::move(figure))
    {
        connect(m_figure.get(), &Figure::appeared, this, &Figure::appeared);
        connect(m_figure.get(), &Figure::arrived, this, &Figure::arrived);
    }
    void appear(bool) override { m_figure->appear(true); }
    void glideTo(QPoint topLeft, int) override { m_figure->glideTo(topLeft, 0); }
    void halt() override { m_figure->halt(); }
    void beginSpeech(const PhonemeTrack &track) override { m_figure->beginSpeech(track); }
    void setSpeechPosition(int ms) override { m_figure->setSpeechPosition(ms); }
    void endSpeech() override { m_figure->endSpeech(); }
    void setAvoidRect(const QRect &rect, const QRegion &controls) override
    {
        m_figure->setAvoidRect(rect, controls);
    }
    QWindow *window() const override { return m_figure->window(); }

private:
    std::unique_ptr<Figure> m_figure;
};

/**
 * @brief The agent control with sound that is taken in at once and moves that take no time,
 * so that long runs need not wait for real time.
 */
class FastCharacters : public AgentControl
{
public:
    FastCharacters()
    {
        setAudioFactory([this] {
            auto audio = std::make_unique<DiscardingAudioOutput>();
            m_audio = audio.get();
            return audio;
        });
        setFigureWrapper([](std::unique_ptr<Figure> figure) {
            return std::make_unique<ImmediateFigure>(std::move(figure));
        });
    }
    // The sound output of the character loaded last.
    DiscardingAudioOutput *audio() const { return m_audio; }

private:
    DiscardingAudioOutput *m_audio = nullptr;
};

#endif
