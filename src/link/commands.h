#pragma once

#include <QString>

// The adapter's command texts. Dash forms (OWIR-, OWIW-) go through
// PC_COMMAND; everything else is sent as it stands.
namespace rx::cmd {

inline const QString Ver = QStringLiteral("VER");
inline const QString AdapterVersion = QStringLiteral("VX17V1.04");
inline const QString Egr = QStringLiteral("EGR");
inline const QString UnEgr = QStringLiteral("UNEGR");
inline const QString OwiStart = QStringLiteral("OWISTART");
inline const QString OwiRead = QStringLiteral("OWIR");  // dash form OWIR-aa-nn
inline const QString OwiWrite = QStringLiteral("OWIW"); // dash form OWIW-aa-n-b0-...
inline const QString SendAct = QStringLiteral("SEND_ACT!");
inline const QString PowerOff = QStringLiteral("POWER_OFF!");
inline const QString Ratiometric5V = QStringLiteral("AVS_VO1");
inline const QString Absolute5V = QStringLiteral("AVS_VO2");
inline const QString Voltage10V = QStringLiteral("AVS_VO3");
inline const QString CurrentLoop = QStringLiteral("AVS_MA1");
inline const QString CurrentLoopAlt = QStringLiteral("AVS_MA0");
inline const QString VoltMeter = QStringLiteral("V_ADP");
inline const QString AmpMeter = QStringLiteral("A_ADP");
inline const QString VoltRaw = QStringLiteral("V_ADC");
inline const QString AmpRaw = QStringLiteral("A_ADC");
inline const QString SaveAdapter = QStringLiteral("A_V_SAVE!");
inline const QString SaveOk = QStringLiteral("SAVE_OK");
inline const QString Ok = QStringLiteral("OK");

// Stored meter points: read with the name, written with "W_" + name + "=" + value.
inline const QString MeterPoints[] = {QStringLiteral("V_ADL"), QStringLiteral("V_ADH"), QStringLiteral("V_DSL"),
                                      QStringLiteral("V_DSH"), QStringLiteral("A_ADL"), QStringLiteral("A_ADH"),
                                      QStringLiteral("A_DSL"), QStringLiteral("A_DSH")};
// Stored target output points: read with the name, written with name + "=" + value.
inline const QString TargetPoints[] = {QStringLiteral("VJZL"), QStringLiteral("VJZM"), QStringLiteral("VJZH"),
                                       QStringLiteral("AJZL"), QStringLiteral("AJZM"), QStringLiteral("AJZH")};

// The failure result of every exchange.
inline const QString Err = QStringLiteral("Err");

} // namespace rx::cmd
