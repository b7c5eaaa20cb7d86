// A typewriter effect on a text element: the message appears one character per letter pause (in
// game time), a one-letter rich-text tag pair ("<b>word</b>") appears in one step so a half tag is
// never shown, and with sound on a "Talk" clip plays on every second character.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/content/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class TextWriter : public engine::Component
{
public:
    // Channel the typing sound plays on.
    static constexpr int SOUND_CHANNEL = 2;

    // Stops any typing, clears the text and types `text`; `callback` (may be empty) runs one letter
    // pause after the last character.
    void SetText(const std::string& text, std::function<void()> callback = {});
    // Stops typing and shows the whole message at once (the callback is not called).
    void FinishMessage();
    // Clears the text; typing, if running, goes on.
    void ClearMessage();

    const std::string& Message() const { return m_message; }
    engine::Text* TextComponent() const { return m_textComp.Get(); }
    float LetterPause() const { return m_letterPause; }
    void SetLetterPause(float seconds) { m_letterPause = seconds; }

    void Awake() override;
    // Content fields: m_letterPause, m_message, m_textComp, m_sound; binding "SetText" (the
    // message typed without a callback), "FinishMessage", "ClearMessage". A non-empty m_message
    // is typed at start.
    void Start() override;
    static void Reflect(engine::TypeBuilder<TextWriter>& b);

private:
    engine::Routine Type(std::vector<std::string> characters, std::function<void()> callback);
    void SetTextBinding(const std::string& text) { SetText(text); }
    void Append(const std::string& s);

    float m_letterPause = 0.015f;
    std::string m_message;
    engine::Handle<engine::Text> m_textComp;
    bool m_sound = false;
};

// The code points of a UTF-8 text, one string each (bytes of a broken sequence stand alone).
std::vector<std::string> SplitCharacters(const std::string& text);

}  // namespace VXGameplay
