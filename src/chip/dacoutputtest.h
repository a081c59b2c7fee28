#pragma once

#include <QString>

#include <optional>

namespace rx {
class Prompt;
}

namespace rx::chip {

class OwiAccess;

// The DAC code typed into Text_dac: a number from 0 to 65535, its integer
// part taken. Anything else (empty, not a number, out of range) is refused.
std::optional<int> dacCodeFromText(const QString &text);
inline const QString dacCodeRefusedText = QStringLiteral("DAC值超出范围，请输入0～65535之间的整数！");

// The exit time byte for 0x62 from the list index of Combo_quit_owi_cnt; an
// index outside the list (nothing selected) counts as its first entry.
int owiExitTime(int listIndex);

// Writes a DAC code into 0x12-0x13 (high byte first) through the image.
void writeDacCode(OwiAccess &owi, int code);

// "DAC输出": drives the output from a fixed DAC code, then lets the chip leave
// one-wire mode for the chosen time so the output can be measured.
class DacOutputTest {
public:
    DacOutputTest(OwiAccess &owi, Prompt &prompt) : owi_(owi), prompt_(prompt) {}

    // The Click of Command_dac__wr. A refused code shows dacCodeRefusedText
    // and sends nothing; returns false then.
    bool run(const QString &dacText, int exitTimeIndex);

private:
    OwiAccess &owi_;
    Prompt &prompt_;
};

} // namespace rx::chip
