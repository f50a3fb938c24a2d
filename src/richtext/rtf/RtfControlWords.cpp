/*
 * Maps the name of an RTF control word to the RtfWord value the reader's classes compare with.
 * Four word lists feed one hash map, which the first lookup builds and later ones only read.
 * kWords pairs each name with a value and lets several spellings share one, while the other three
 * lists give one value to all their names: Skip, SectionWord or PageWord. A name found nowhere
 * gives Unknown, which is not the same answer as Skip: Skip marks a listed word whose group is no
 * body text, Unknown a word in none of the lists.
 */
#include "richtext/rtf/RtfControlWords.h"

#include <string_view>
#include <unordered_map>

namespace {

using W = RtfWord;

// clang-format off
const std::pair<const char*, RtfWord> kWords[] = {
    {"ansi", W::Ansi}, {"mac", W::Mac}, {"pc", W::Pc}, {"pca", W::Pca}, {"ansicpg", W::Ansicpg},
    {"deff", W::Deff}, {"uc", W::Uc}, {"u", W::U},

    {"fonttbl", W::Fonttbl}, {"colortbl", W::Colortbl}, {"pict", W::Pict}, {"object", W::Object},
    {"objclass", W::Objclass}, {"objdata", W::Objdata}, {"result", W::Result},
    {"nonshppict", W::Nonshppict}, {"fldinst", W::Fldinst}, {"upr", W::Upr}, {"ud", W::Ud},
    {"footnote", W::Footnote}, {"listtext", W::Listtext}, {"pntext", W::Pntext},
    {"shp", W::Shp}, {"shpinst", W::Shpinst}, {"shprslt", W::Shprslt}, {"shptxt", W::Shptxt},
    {"chftn", W::Chftn}, {"mmath", W::Mmath}, {"mmathPict", W::Mmathpict},
    {"header", W::HeaderFooter}, {"headerl", W::HeaderFooter}, {"headerr", W::HeaderFooter},
    {"headerf", W::HeaderFooter}, {"footer", W::HeaderFooter}, {"footerl", W::HeaderFooter},
    {"footerr", W::HeaderFooter}, {"footerf", W::HeaderFooter},
    {"mmathPr", W::Kept},
    {"sn", W::Sn},
    {"sv", W::Sv},
    // Groups that only wrap what we read anyway.
    {"shppict", W::Container}, {"fldrslt", W::Container}, {"field", W::Field},

    {"f", W::F}, {"fcharset", W::Fcharset}, {"cpg", W::Cpg},
    {"red", W::Red}, {"green", W::Green}, {"blue", W::Blue},

    {"listtable", W::Listtable}, {"list", W::List}, {"listid", W::Listid},
    {"listlevel", W::Listlevel}, {"levelnfc", W::Levelnfc}, {"levelnfcn", W::Levelnfc},
    {"levelstartat", W::Levelstartat}, {"levelfollow", W::Levelfollow},
    {"leveltext", W::Leveltext}, {"listoverridetable", W::Listoverridetable},
    {"listoverride", W::Listoverride}, {"lfolevel", W::Lfolevel}, {"ls", W::Ls},
    {"ilvl", W::Ilvl},

    {"pn", W::Pn}, {"pnlvlblt", W::Pnlvlblt}, {"pnlvlbody", W::Pnlvlbody}, {"pnlvl", W::Pnlvl},
    {"pnlvlcont", W::Pnlvlcont}, {"pndec", W::Pndec}, {"pnord", W::Pndec}, {"pnordt", W::Pndec},
    {"pncard", W::Pndec}, {"pnucrm", W::Pnucrm}, {"pnlcrm", W::Pnlcrm}, {"pnucltr", W::Pnucltr},
    {"pnlcltr", W::Pnlcltr}, {"pnstart", W::Pnstart}, {"pnf", W::Pnf}, {"pntxtb", W::Pntxtb},
    {"pntxta", W::Pntxta},

    {"ftnnar", W::Ftnnar}, {"ftnnalc", W::Ftnnalc}, {"ftnnauc", W::Ftnnauc},
    {"ftnnrlc", W::Ftnnrlc}, {"ftnnruc", W::Ftnnruc}, {"aftnnar", W::Aftnnar},
    {"aftnnalc", W::Aftnnalc}, {"aftnnauc", W::Aftnnauc}, {"aftnnrlc", W::Aftnnrlc},
    {"aftnnruc", W::Aftnnruc},

    {"plain", W::Plain}, {"b", W::B}, {"i", W::I},
    {"ul", W::Ul}, {"uldb", W::Ul}, {"ulth", W::Ul}, {"ulw", W::Ul},
    {"uld", W::Uld}, {"ulthd", W::Uld},
    {"uldash", W::Uldash}, {"ulthdash", W::Uldash}, {"ulldash", W::Uldash}, {"ulthldash", W::Uldash},
    {"uldashd", W::Uldashd}, {"ulthdashd", W::Uldashd},
    {"uldashdd", W::Uldashdd}, {"ulthdashdd", W::Uldashdd},
    {"ulwave", W::Ulwave}, {"ulhwave", W::Ulwave}, {"ululdbwave", W::Ulwave},
    {"ulnone", W::Ulnone}, {"strike", W::Strike}, {"striked", W::Strike},
    {"super", W::Super}, {"sub", W::Sub}, {"nosupersub", W::Nosupersub}, {"up", W::Up},
    {"dn", W::Dn}, {"fs", W::Fs}, {"cf", W::Cf}, {"highlight", W::Highlight},
    {"cb", W::Cb}, {"chcbpat", W::Cb},

    {"pard", W::Pard}, {"par", W::Par}, {"line", W::Line}, {"ql", W::Ql}, {"qc", W::Qc},
    {"qr", W::Qr}, {"qj", W::Qj}, {"li", W::Li}, {"ri", W::Ri}, {"fi", W::Fi}, {"sb", W::Sb},
    {"sa", W::Sa}, {"sl", W::Sl}, {"slmult", W::Slmult}, {"intbl", W::Intbl}, {"itap", W::Itap},
    {"cell", W::Cell}, {"nestcell", W::Cell}, {"row", W::Row}, {"sect", W::Sect},
    {"page", W::Page},
    {"trowd", W::Trowd}, {"cellx", W::Cellx}, {"nestrow", W::Nestrow},
    {"nesttableprops", W::Nesttableprops}, {"trql", W::Trql}, {"trqc", W::Trqc},
    {"trqr", W::Trqr}, {"trleft", W::Trleft}, {"trgaph", W::Trgaph}, {"clmgf", W::Clmgf},
    {"clmrg", W::Clmrg}, {"clvmgf", W::Clvmgf}, {"clvmrg", W::Clvmrg},
    {"clcbpat", W::Clcbpat}, {"clbrdrt", W::Clbrdrt}, {"clbrdrl", W::Clbrdrl},
    {"clbrdrb", W::Clbrdrb}, {"clbrdrr", W::Clbrdrr},
    // Every line style draws as a line; \brdrnone and \brdrnil as none.
    {"brdrs", W::Brdrs}, {"brdrth", W::Brdrs}, {"brdrdb", W::Brdrs}, {"brdrsh", W::Brdrs},
    {"brdrdot", W::Brdrs}, {"brdrdash", W::Brdrs}, {"brdrhair", W::Brdrs},
    {"brdrtriple", W::Brdrs}, {"brdrthtnsg", W::Brdrs}, {"brdrtnthsg", W::Brdrs},
    {"brdrnone", W::Brdrnone}, {"brdrnil", W::Brdrnone}, {"brdrw", W::Brdrw},
    {"brdrcf", W::Brdrcf},

    {"tab", W::Tab}, {"emdash", W::Emdash}, {"endash", W::Endash}, {"bullet", W::Bullet},
    {"lquote", W::Lquote}, {"rquote", W::Rquote}, {"ldblquote", W::Ldblquote},
    {"rdblquote", W::Rdblquote}, {"emspace", W::Emspace}, {"enspace", W::Enspace},
    {"qmspace", W::Qmspace}, {"zwj", W::Zwj}, {"zwnj", W::Zwnj}, {"ltrmark", W::Ltrmark},
    {"rtlmark", W::Rtlmark},

    {"pngblip", W::Pngblip}, {"jpegblip", W::Jpegblip}, {"emfblip", W::Emfblip},
    {"wmetafile", W::Wmetafile}, {"dibitmap", W::Dibitmap}, {"wbitmap", W::Wbitmap},
    {"macpict", W::Macpict}, {"pmmetafile", W::Pmmetafile}, {"picw", W::Picw}, {"pich", W::Pich},
    {"picwgoal", W::Picwgoal}, {"pichgoal", W::Pichgoal}, {"picscalex", W::Picscalex},
    {"picscaley", W::Picscaley}, {"wbmwidthbytes", W::Wbmwidthbytes},
    {"wbmbitspixel", W::Wbmbitspixel}, {"objw", W::Objw}, {"objh", W::Objh},
};

// Section formatting: the words are kept as they were read, per section.
const char* const kSectionWords[] = {
    "sectd", "endnhere", "binfsxn", "binsxn", "pnseclvl", "sectunlocked", "sbknone", "sbkcol",
    "sbkpage", "sbkeven", "sbkodd", "cols", "colsx", "colno", "colsr", "colw", "linebetcol",
    "sftntj", "sftnbj", "sftnstart", "sftnrstpg", "sftnrestart", "sftnrstcont", "sftnnar",
    "sftnnalc", "sftnnauc", "sftnnrlc", "sftnnruc", "sftnnchi", "saftnstart", "saftnrestart",
    "saftnrstcont", "saftnnar", "saftnnalc", "saftnnauc", "saftnnrlc", "saftnnruc", "saftnnchi",
    "linemod", "linex", "linestarts", "linerestart", "lineppage", "linecont", "pgwsxn", "pghsxn",
    "marglsxn", "margrsxn", "margtsxn", "margbsxn", "guttersxn", "margmirsxn", "lndscpsxn",
    "titlepg", "headery", "footery", "pgnstarts", "pgncont", "pgnrestart", "pgnx", "pgny",
    "pgndec", "pgnucrm", "pgnlcrm", "pgnucltr", "pgnlcltr", "pgnhn", "pgnhnsh", "pgnhnsp",
    "pgnhnsc", "pgnhnsm", "pgnhnsn", "vertalt", "vertalb", "vertalc", "vertalj", "rtlsect",
    "ltrsect", "stextflow", "sectexpand", "sectlinegrid", "sectdefaultcl", "sectspecifycl",
    "sectspecifyl", "sectspecifygen", "sectrsid", "srauth", "srdate", "pgbrdrhead",
    "pgbrdrfoot", "pgbrdrt", "pgbrdrb", "pgbrdrl", "pgbrdrr", "pgbrdropt", "pgbrdrsnap",
    "brdrart", "horzsect", "vertsect",
};

// The document's page, which a section without its own takes.
const char* const kPageWords[] = {
    "paperw", "paperh", "psz", "margl", "margr", "margt", "margb", "facingp", "gutter",
    "ogutter", "rtlgutter", "gutterprl", "margmirror", "landscape", "pgnstart",
};

// Groups whose content is never part of the body text: document properties,
// styles, annotations, index entries, revision and theme data, and the like.
const char* const kSkipped[] = {
    "info", "stylesheet", "annotation", "atnid", "atnauthor", "xe", "tc", "tcn", "txe", "rxe",
    "listname", "revtbl", "rsidtbl", "generator", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "pgdsctbl", "filetbl",
    "bkmkstart", "bkmkend", "template", "author", "operator", "title", "subject", "keywords",
    "comment", "doccomm", "hlinkbase", "userprops", "do", "ftnsep", "ftnsepc",
    "aftnsep", "aftnsepc", "ftncn", "aftncn", "private", "company", "category", "manager",
    "fchars", "lchars", "docvar", "wgrffmtfilter", "passwordhash", "protusertbl",
    "nonesttables", "pgptbl", "stylesheet", "buptim", "creatim", "revtim", "printim",
};
// clang-format on

} // namespace

// The name must be the bare word, without the backslash before it or the number after it: for
// "\fs24" pass "fs" with length 2, since "fs24" is in no list and gives Unknown. No terminating
// zero is needed, so name may point into a larger buffer, and it is not kept after the call. The
// length must not be negative, because the cast to size_t would make it huge; zero gives Unknown.
// Upper and lower case count: "mmathPict" is found, "mmathpict" is not.
RtfWord lookupRtfWord(const char* name, int length)
{
    // Filled on the first call and const from then on; the language makes other threads that
    // arrive meanwhile wait until it is ready. The keys are views of string literals, which live
    // as long as the program, so no text is copied. Names made at run time could be added only if
    // their characters lived as long as the map.
    static const std::unordered_map<std::string_view, RtfWord> words = [] {
        std::unordered_map<std::string_view, RtfWord> map;
        // Only a starting size that saves regrowing while the map fills. It sets no limit and need
        // not follow the lists as they grow.
        map.reserve(256);
        // emplace() leaves a name that is already there alone, so the first list to bring a word
        // decides its value. These entries go in first and win over the lists below, and a name
        // repeated within a list, like "stylesheet" in kSkipped, changes nothing. Spellings that
        // share a value cannot be told apart by it: "cell" and "nestcell" both give Cell, and the
        // header and footer words all give HeaderFooter.
        for (const auto& [word, value] : kWords)
            map.emplace(word, value);
        for (const char* word : kSkipped)
            map.emplace(word, RtfWord::Skip);
        // The value says that the word is section formatting, not which word it is: "sbkpage" and
        // "cols" give the same answer. Code that needs the word itself must take it from the name
        // it looked up.
        for (const char* word : kSectionWords)
            map.emplace(word, RtfWord::SectionWord);
        // Some names differ from a section word only in their ending: "margl" gives PageWord,
        // "marglsxn" gives SectionWord. The lookup compares whole names, so neither is taken for
        // the other.
        for (const char* word : kPageWords)
            map.emplace(word, RtfWord::PageWord);
        return map;
    }();
    const auto it = words.find(std::string_view(name, size_t(length)));
    return it == words.end() ? RtfWord::Unknown : it->second;
}
