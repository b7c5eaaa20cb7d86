/*
 * Types a message into a text element piece by piece. SetText stops the running routine, blanks
 * the element, splits the message into code points and starts Type, which appends a piece and then
 * waits. FinishMessage stops that routine and writes m_message in full, which is why m_message
 * holds the whole text from the start of typing. The element is looked up and checked at each use;
 * without one, the waits and the callback still take place.
 */
#include "gameplay_kit/helpers/text_writer.h"

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
std::vector<std::string> SplitCharacters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 0xC3 shifted right by 5 is 6, so two
        // bytes. A stray continuation byte matches no pattern and counts as one.
        size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 1;
        // A sequence cut off by the end of the text shrinks to one byte, which keeps the reads
        // below in range.
        if (i + n > text.size())
            n = 1;
        // Setting n to 1 also ends this loop. Only the lead byte is then taken, so an intact
        // character right after a broken one survives.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

void TextWriter::Awake()
{
    if (!m_textComp)
        m_textComp = engine::Handle<engine::Text>(GetComponent<engine::Text>());
    if (engine::Text* text = m_textComp.Get())
        text->SetText({});
}

void TextWriter::Start()
{
    // Awake blanked the element, so text found here was written since then and is left alone.
    if (!m_message.empty() && m_textComp && m_textComp->text().empty())
        SetText(m_message);
}

void TextWriter::SetText(const std::string& text, std::function<void()> callback)
{
    // Stopping comes first so that the old routine cannot append to the new message. Clearing
    // touches the element only, so `text` may refer to m_message itself, as it does when Start
    // calls.
    StopAllRoutines();
    ClearMessage();
    m_message = text;
    // Type takes both arguments by value, so the coroutine owns them after this call returns.
    StartRoutine(Type(SplitCharacters(m_message), std::move(callback)));
}

void TextWriter::FinishMessage()
{
    StopAllRoutines();
    if (engine::Text* text = m_textComp.Get())
        text->SetText(m_message);
}

void TextWriter::ClearMessage()
{
    if (engine::Text* text = m_textComp.Get())
        text->SetText({});
}

void TextWriter::Append(const std::string& s)
{
    if (engine::Text* text = m_textComp.Get())
        text->SetText(text->text() + s);
}

engine::Routine TextWriter::Type(std::vector<std::string> characters, std::function<void()> callback)
{
    const size_t length = characters.size();
    for (size_t i = 0;; ++i)
    {
        // The end is tested after the previous pause, so the callback comes one pause after the
        // last piece. An empty message reaches it without any pause.
        if (i >= length)
        {
            if (callback)
                callback();
            co_return;
        }
        Append(characters[i]);
        engine::Text* text = m_textComp.Get();
        if (characters[i] == "<" && text && text->supportRichText() && i + 2 < length &&
            characters[i + 2] == ">")
        {
            // A one-letter tag: show everything up to its closing tag in one step.
            const std::string& letter = characters[i + 1];
            for (size_t k = i + 2; k < length; ++k)
            {
                // In "<b>hi</b>" the match is at k = 5. The "<" is already shown, so pieces 1 to 8
                // follow it with no wait between, and i moves to 8. Without a closing tag the
                // opening one is typed like plain text.
                if (k + 3 < length && characters[k] == "<" && characters[k + 1] == "/" &&
                    characters[k + 2] == letter)
                {
                    std::string passage;
                    for (size_t j = i + 1; j <= k + 3; ++j)
                        passage += characters[j];
                    Append(passage);
                    i = k + 3;
                    break;
                }
            }
        }
        if (m_sound)
        {
            if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
                if (const VXAudio::AudioSoundList* list = audio->AudioSoundList())
                    audio->PlaySFX(&list->Talk, 0.0f, true, false, nullptr, SOUND_CHANNEL, 1.0f);
        }
        // Sound on every second character.
        m_sound = !m_sound;
        // The pause is read afresh for each wait, so SetLetterPause also affects a message being
        // typed.
        co_await engine::WaitForSeconds{m_letterPause};
    }
}

void TextWriter::Reflect(engine::TypeBuilder<TextWriter>& b)
{
    // SetText is bound through a one-argument wrapper because a default argument is not part of a
    // member pointer's type.
    b.Field("m_letterPause", &TextWriter::m_letterPause)
        .Field("m_message", &TextWriter::m_message)
        .Field("m_textComp", &TextWriter::m_textComp)
        .Field("m_sound", &TextWriter::m_sound)
        .Binding("SetText", &TextWriter::SetTextBinding)
        .Binding("FinishMessage", &TextWriter::FinishMessage)
        .Binding("ClearMessage", &TextWriter::ClearMessage);
}

}  // namespace VXGameplay
