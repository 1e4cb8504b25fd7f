/*
 * Pins the names of the Sensor and DeviceKind cases and checks that each listed case reads back
 * from its own name.
 */
#include "records/Sensor.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kv;

TEST(Sensor, CasesAndNamesReadBackExactly) {
    QStringList names;
    for (Sensor s : kAllSensors) names << toString(s);
    // The comparison fixes the order of kAllSensors as well as the names, so adding, renaming or
    // moving a case fails here.
    EXPECT_EQ(names, (QStringList{"mic", "camera", "location", "screen"}));
    for (Sensor s : kAllSensors) EXPECT_EQ(sensorFromString(toString(s)), s);
    for (const char* bad : {"Mic", "microphone", " mic", "mic ", ""})
        EXPECT_FALSE(sensorFromString(QString::fromUtf8(bad))) << bad;
}

TEST(DeviceKind, CasesAndNamesReadBackExactly) {
    QStringList names;
    for (DeviceKind k : kAllDeviceKinds) names << toString(k);
    EXPECT_EQ(names, (QStringList{"lid", "keyboard", "pointer", "powerIn", "powerOut", "usb", "screenshot",
                                  "screenRecordingFile"}));
    for (DeviceKind k : kAllDeviceKinds) EXPECT_EQ(deviceKindFromString(toString(k)), k);
    // Letter case counts, also inside a name: "powerin" is not powerIn.
    for (const char* bad : {"Lid", "powerin", "USB", ""}) EXPECT_FALSE(deviceKindFromString(QString::fromUtf8(bad))) << bad;
}
