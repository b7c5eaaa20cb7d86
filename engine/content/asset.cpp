#include "engine/content/asset.h"

namespace engine
{
void Asset::SetPath(std::string path)
{
    m_path = std::move(path);
    // The name is the last segment of the path, as the object of a template is named.
    const size_t slash = m_path.find_last_of('/');
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

}  // namespace engine
