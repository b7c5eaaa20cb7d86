/*
 * Produces sprites from two sources: a process-wide table of built-in shapes and JSON files on
 * disk. The field reader at the end picks between them by the text of the value: a "builtin:"
 * prefix goes straight to the table, and any other string goes through the asset lookup. File
 * problems are logged, while a bad field value is reported through the load context.
 */
#include "engine/ui/sprite.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/content/asset_database.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace engine
{
std::shared_ptr<Sprite> Sprite::Builtin(std::string_view shape)
{
    // The lock covers both lookup and filling, so no caller can receive a half-built sprite. The
    // map keeps a reference to each entry, so a shape stays alive and shared once requested.
    static std::mutex s_mutex;
    static std::unordered_map<std::string, std::shared_ptr<Sprite>> s_builtins;
    std::lock_guard lock(s_mutex);
    auto& slot = s_builtins[std::string(shape)];
    if (!slot)
    {
        slot = std::make_shared<Sprite>();
        slot->m_builtin = std::string(shape);
        slot->m_spriteName = "builtin:" + slot->m_builtin;
        slot->SetPath(slot->m_spriteName);
    }
    return slot;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& resourcePath, const std::string& filePath)
{
    std::string error;
    const std::optional<std::string> text = ReadFileLimited(filePath, CONTENT_FILE_LIMIT, error);
    if (!text)
    {
        Log::Error("sprite '" + filePath + "': " + error);
        return nullptr;
    }
    // With exceptions off, a syntax error yields a discarded value, which the next check catches;
    // the last argument lets files contain comments.
    Json doc = Json::parse(*text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object())
    {
        Log::Error("sprite '" + filePath + "': not a JSON object");
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->SetPath(resourcePath);
    sprite->m_spriteName = resourcePath;
    if (auto it = doc.find("builtin"); it != doc.end() && it->is_string())
    {
        sprite->m_builtin = it->get<std::string>();
        // Only the name changes here; the path stays the file's resource path.
        sprite->m_spriteName = "builtin:" + sprite->m_builtin;
    }
    if (auto it = doc.find("texture"); it != doc.end() && it->is_string())
        sprite->m_texture = it->get<std::string>();
    // Leaves the caller's defaults in place when the key is absent or the count is wrong. A
    // non-number element keeps just its own default: [4, "x", 2, 2] gives 4, 0, 2, 2 for the
    // border.
    auto readFloats = [&](const char* key, float* out, size_t count)
    {
        auto it = doc.find(key);
        if (it == doc.end())
            return;
        if (!it->is_array() || it->size() != count)
        {
            Log::Error("sprite '" + filePath + "': '" + key + "' needs " + std::to_string(count) +
                       " numbers");
            return;
        }
        for (size_t i = 0; i < count; ++i)
            if ((*it)[i].is_number())
                out[i] = (*it)[i].get<float>();
    };
    float border[4] = {0, 0, 0, 0};
    readFloats("border", border, 4);
    sprite->m_border = Vector4(border[0], border[1], border[2], border[3]);
    float size[2] = {1, 1};
    readFloats("size", size, 2);
    // Zero or negative sizes become 1 per axis, so [64, 0] gives (64, 1).
    sprite->m_size = Vector2(size[0] > 0 ? size[0] : 1.0f, size[1] > 0 ? size[1] : 1.0f);
    return sprite;
}

bool FieldCodec<std::shared_ptr<Sprite>>::Read(const Json& v, std::shared_ptr<Sprite>& out, LoadContext& ctx)
{
    out.reset();
    if (v.is_null())
        return true;
    if (!v.is_string())
    {
        ctx.Error("expected a sprite path or a built-in sprite name");
        return false;
    }
    const std::string path = v.get<std::string>();
    constexpr std::string_view PREFIX = "builtin:";
    if (path.compare(0, PREFIX.size(), PREFIX) == 0)
    {
        out = Sprite::Builtin(std::string_view(path).substr(PREFIX.size()));
        return true;
    }
    auto asset = detail::LoadAssetForField(typeid(Sprite), path, ctx);
    out = std::dynamic_pointer_cast<Sprite>(asset);
    // A null asset adds no message here; only a loaded asset of another type does. Both return
    // false with the field left null.
    if (asset && !out)
        ctx.Error("asset '" + path + "' is not a sprite");
    return out != nullptr;
}

}  // namespace engine
