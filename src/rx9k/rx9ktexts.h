#pragma once

#include "boardwindow/boardtexts.h"

#include <QString>

// What the RX-9K board window says to the operator.
namespace rx::rx9k::text {

// The texts both board windows share.
using namespace rx::boardwindow::text;

inline const QString windowCaption = QStringLiteral("RX-9K/KP/O/C系列智能板卡校准软件/V1.00");
inline const QString writeAllDone = QStringLiteral("所有数据写入结束。");
// A normalisation read that failed is not written as 0.
inline const QString normalisationReadFailed = QStringLiteral("归一化采集失败：ADC值读取失败，没有写入板卡。");
inline const QString typeUnread = QStringLiteral("产品类型和恒流源");

} // namespace rx::rx9k::text
