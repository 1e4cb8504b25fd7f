#pragma once
// Property-list Booleans as the system's tools write them, for tests that tag files.
#include <QByteArray>

namespace kv::test {

// "bplist00", the Boolean object, a one-entry offset table and the 32-byte trailer.
inline QByteArray binaryPlistBoolean(bool value) {
    QByteArray b("bplist00");
    b.append(char(value ? 0x09 : 0x08));
    b.append(char(0x08));                  // offset table: the object sits at byte 8
    b.append(QByteArray(6, '\0'));
    b.append(char(1)).append(char(1));     // offset size, object reference size
    b.append(QByteArray(7, '\0')).append(char(1)); // one object
    b.append(QByteArray(8, '\0'));         // the top object is object 0
    b.append(QByteArray(7, '\0')).append(char(9)); // the offset table starts at byte 9
    return b;
}

inline QByteArray xmlPlistBoolean(bool value) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n") +
           (value ? "<true/>" : "<false/>") + "\n</plist>\n";
}

} // namespace kv::test
