#pragma once

#include <QString>

// Operator texts that more than one operation shows, in one place.
namespace rx::optext {

// The adapter or the board did not answer an operation that needs both.
inline const QString connectFailed = QStringLiteral("连接失败，请检查端口是否正确，调试器是否正常！");
// The chip gave no configuration.
inline const QString readFailed = QStringLiteral("读取失败，不能连接变送器！");
// The EEPROM burn begins.
inline const QString burnStart = QStringLiteral("开始烧写数据代码！");
// Label_Q(5) names the second temperature channel's source.
inline const QString temperatureSource = QStringLiteral("温度");
inline const QString bridgeVoltageSource = QStringLiteral("桥压");

} // namespace rx::optext
