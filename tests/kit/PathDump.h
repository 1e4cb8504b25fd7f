#pragma once
// Writes a path's elements as text ("M10,20 L30,40 C..."), so path tests compare readable strings.
#include <QPainterPath>
#include <QString>

#include <cmath>

namespace kv::test {

inline QString dumpPath(const QPainterPath& path) {
    QStringList out;
    auto num = [](qreal v) {
        const qreal r = std::round(v * 1000) / 1000;
        return QString::number(r == 0 ? 0 : r, 'g', 10);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = num(e.x) + "," + num(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement: out << "M" + xy; break;
        case QPainterPath::LineToElement: out << "L" + xy; break;
        case QPainterPath::CurveToElement: out << "C" + xy; break;
        case QPainterPath::CurveToDataElement: out.last() += " " + xy; break;
        }
    }
    return out.join(' ');
}

} // namespace kv::test
