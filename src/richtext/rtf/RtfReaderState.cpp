/*
 * Applies one formatting word to the state it is given and reports whether the word belonged to
 * it. \plain and \pard replace the whole state, while the other words set a single field. A false
 * return leaves the state untouched, so a caller can go on to try the word elsewhere.
 */
#include "richtext/rtf/RtfReaderState.h"

using W = RtfWord;

bool applyCharWord(RtfCharState& ch, RtfWord w, const RtfTokenizer::Token& token, int deff)
{
    const int param = token.param;
    // A bare toggle counts as on: \b and \b1 set bold, \b0 clears it.
    const bool on = !token.hasParam || param != 0;
    switch (w) {
    case W::Plain:
        // The fresh state also has zeroed padding, which operator== compares. It leaves the font
        // at -1, so deff must be set afterwards.
        ch = RtfCharState{};
        ch.font = deff;
        return true;
    case W::F:
        ch.font = param;
        return true;
    case W::Fs:
        // A bare \fs gives 24 half-points (12 pt); \fs0 is raised to 2.
        ch.halfPoints = qBound(2, token.hasParam ? param : 24, 3276);
        return true;
    case W::B:
        ch.bold = on;
        return true;
    case W::I:
        ch.italic = on;
        return true;
    case W::Ul:
        ch.underline = on ? QTextCharFormat::SingleUnderline : 0;
        return true;
    case W::Uld:
        ch.underline = on ? QTextCharFormat::DotLine : 0;
        return true;
    case W::Uldash:
        ch.underline = on ? QTextCharFormat::DashUnderline : 0;
        return true;
    case W::Uldashd:
        ch.underline = on ? QTextCharFormat::DashDotLine : 0;
        return true;
    case W::Uldashdd:
        ch.underline = on ? QTextCharFormat::DashDotDotLine : 0;
        return true;
    case W::Ulwave:
        ch.underline = on ? QTextCharFormat::WaveUnderline : 0;
        return true;
    case W::Ulnone:
        ch.underline = QTextCharFormat::NoUnderline;
        return true;
    case W::Strike:
        ch.strike = on;
        return true;
    case W::Super:
        ch.valign = RtfVAlign::Super;
        return true;
    case W::Sub:
        ch.valign = RtfVAlign::Sub;
        return true;
    case W::Nosupersub:
        ch.valign = RtfVAlign::Normal;
        return true;
    case W::Up:
        ch.valign = (token.hasParam && param == 0) ? RtfVAlign::Normal : RtfVAlign::Super;
        return true;
    case W::Dn:
        ch.valign = (token.hasParam && param == 0) ? RtfVAlign::Normal : RtfVAlign::Sub;
        return true;
    case W::Cf:
        ch.foreground = param;
        return true;
    case W::Cb:
        ch.background = param;
        return true;
    case W::Highlight:
        ch.highlight = param;
        return true;
    default:
        return false;
    }
}

bool applyParaWord(RtfParaState& para, RtfWord w, const RtfTokenizer::Token& token)
{
    const int param = token.param;
    switch (w) {
    case W::Pard:
        para = RtfParaState{};
        return true;
    case W::Ql:
        para.align = RtfAlign::Left;
        return true;
    case W::Qc:
        para.align = RtfAlign::Center;
        return true;
    case W::Qr:
        para.align = RtfAlign::Right;
        return true;
    case W::Qj:
        para.align = RtfAlign::Justify;
        return true;
    case W::Li:
        para.li = qBound(-31680, param, 31680);
        return true;
    case W::Ri:
        para.ri = qBound(-31680, param, 31680);
        return true;
    case W::Fi:
        para.fi = qBound(-31680, param, 31680);
        return true;
    case W::Sb:
        para.sb = qBound(0, param, 31680);
        return true;
    case W::Sa:
        para.sa = qBound(0, param, 31680);
        return true;
    case W::Sl:
        para.sl = qBound(-31680, param, 31680);
        return true;
    case W::Slmult:
        para.slmult = param != 0;
        return true;
    case W::Intbl:
        // A bare \intbl means at least level 1, so after \itap2 the level stays 2; \intbl0 leaves
        // the table from any depth.
        para.intbl = !token.hasParam || param != 0 ? qMax<quint8>(para.intbl, 1) : 0;
        return true;
    case W::Itap:
        // Clamped before narrowing: a plain cast would turn 256 into 0, which means outside
        // tables.
        para.intbl = quint8(qBound(0, param, 255));
        return true;
    case W::Ls:
        para.ls = qMax(0, param);
        return true;
    case W::Ilvl:
        para.ilvl = quint8(qBound(0, param, 8));
        return true;
    default:
        return false;
    }
}
