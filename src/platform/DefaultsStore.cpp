/*
 * Keeps values in a map where absence is a missing key: storing monostate erases the entry, so
 * keys() lists only set values, in key order.
 */
#include "platform/DefaultsStore.h"

namespace kv {

DefaultValue InMemoryDefaultsStore::value(const QString& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? DefaultValue{} : it->second;
}

void InMemoryDefaultsStore::setValue(const QString& key, const DefaultValue& v) {
    if (std::holds_alternative<std::monostate>(v))
        values_.erase(key);
    else
        values_[key] = v;
}

QStringList InMemoryDefaultsStore::keys() const {
    QStringList out;
    for (const auto& [k, v] : values_) out << k;
    return out;
}

} // namespace kv
