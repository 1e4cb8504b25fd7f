#pragma once
// Reading a Boolean stored as a property list, in the binary or the XML format.
#include <QByteArray>

#include <optional>

namespace kv {

// The Boolean the property list holds as its top value; no value when the bytes are no binary or XML
// property list or their top value is not a Boolean.
std::optional<bool> propertyListBoolean(const QByteArray& bytes);

} // namespace kv
