// The most derived type of the object behind a pointer, for keying tables by a record's real
// type.
#pragma once

#include <typeindex>
#include <typeinfo>

namespace VXAnalytics::Analytics
{
// `pointer` (raw or smart, not null) is dereferenced first, so that typeid reads the object
// rather than a call expression it would not evaluate.
template <class P>
std::type_index DynamicType(const P& pointer)
{
    const auto& object = *pointer;
    return typeid(object);
}
}  // namespace VXAnalytics::Analytics
