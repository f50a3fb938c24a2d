/*
 * Runs the modal settings dialog, in which the user edits a project's counts, caption, template,
 * paragraph layout and print font. On showing, the project record is read into the controls and
 * its template into the preview; the controls then hold the working state, and values() collects
 * it whenever a decision is needed. The record itself is written only in apply(), after the
 * question about unsaved template edits. The dialog also serves TemplatePreview as its
 * TemplateLists, so saving a template calls back into showName() and refill(). While m_filling is
 * set, change signals neither update the buttons nor reformat the preview.
 */
#include "settings/ToolDialog.h"

#include "base/CommandBoundary.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "project/StoredPath.h"
#include "richtext/CurrText.h"
#include "settings/FontList.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsTexts.h"
#include "settings/SettingsWidgets.h"
#include "settings/TemplateFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace T = SettingsTexts;

namespace {

// Shows the wait cursor for the lifetime of the object, also when an exception ends the scope. Qt
// keeps override cursors on a stack, so every set needs exactly one restore; a copy would restore
// twice, hence no copying.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QPushButton* flatButton(const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setFlat(true);
    b->setStatusTip(hint);
    return b;
}

QToolButton* glyphButton(const QString& name, const QIcon& icon, const QString& text,
                         const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setText(text);
    // Without a hint the glyph text itself serves as tooltip and accessible name, so neither is
    // left empty.
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setStatusTip(hint);
    // Its text is a glyph; a screen reader reads what it does.
    b->setAccessibleName(hint.isEmpty() ? text : hint);
    return b;
}

// Builds one of the two editable name lists. NoInsert keeps typed names from becoming entries, so
// the entries come only from the program: the design names here, the folder's files after
// refill().
QComboBox* templateList(const QString& name, const QString& hint, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(T::designTemplateNames);
    list->setStatusTip(hint);
    list->setAccessibleName(hint);
    // "shownName" holds the name last dealt with. connectControls() compares it with the current
    // text to tell a new choice from a repeated signal, so code that sets a name as already
    // handled must set the property too.
    list->setProperty("shownName", list->currentText());
    return list;
}

BoundedSpinBox* paragraphBox(const QString& name, int step, int value, QWidget* parent)
{
    // Equal bounds: a paragraph value has no lower or upper limit.
    auto* box = new BoundedSpinBox(0, 0, value, step, parent);
    box->setObjectName(name);
    box->setMinimumWidth(80);
    return box;
}

QPushButton* bottomButton(const QString& name, const QString& caption, const QString& hint,
                          QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setStatusTip(hint);
    // Enter in a text box must not press a button behind the user's back.
    b->setAutoDefault(false);
    return b;
}

// Where a path of the project record is found here; the record keeps the
// path as stored.
QString located(SettingsHost& host, const QString& stored, StoredPath::Kind kind)
{
    return StoredPath::locate(stored, kind, StoredPath::projectDirOf(host.lastProject()),
                              host.baseDir());
}

} // namespace

// The order of the steps matters: the pages are built first, because TemplatePreview works on the
// document of m_rxShabl, and the signals are connected last, because their handlers read the
// template and controls of all three pages. The folder name is joined to the base folder as is,
// with no separator added, and template names are later appended in the same way.
ToolDialog::ToolDialog(SettingsHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_host(host),
      m_templateFolder(host.baseDir() + T::templateFolderName)
{
    setObjectName(QStringLiteral("fmTool"));
    setWindowTitle(T::designTitle);
    setModal(true);
    setStatusTip(T::dialogHint);

    m_hintPnl = new QLabel(this);
    m_hintPnl->setObjectName(QStringLiteral("HintPnl"));
    m_stHint = new QLabel(this);
    m_stHint->setObjectName(QStringLiteral("StHint"));
    for (QLabel* box : {m_hintPnl, m_stHint}) {
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_hintPnl->setStyleSheet(QStringLiteral("QLabel { color: maroon; font-weight: bold; }"));
    m_stHint->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    auto* hintPanel = new QWidget(this);
    // A fixed width makes long hints wrap within the panel, so the pages do not shift as the hint
    // changes.
    hintPanel->setFixedWidth(170);
    auto* hintLayout = new QVBoxLayout(hintPanel);
    m_hintPnl->setMinimumHeight(60);
    hintLayout->addWidget(m_hintPnl);
    hintLayout->addWidget(m_stHint, 1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("General"));
    auto* format = new QWidget;
    format->setObjectName(QStringLiteral("Format_Shabl"));
    auto* font = new QWidget;
    font->setObjectName(QStringLiteral("Font_Print"));
    m_pages->addTab(general, T::generalPage);
    m_pages->addTab(format, T::formatPage);
    m_pages->addTab(font, T::fontPage);
    buildGeneralPage(general);
    buildFormatPage(format);
    buildFontPage(font);

    m_sbDefault =
        bottomButton(QStringLiteral("sbDefault"), T::sbDefaultCaption, T::sbDefaultHint, this);
    m_btOk = bottomButton(QStringLiteral("btOk"), T::btOkCaption, T::btOkHint, this);
    // Stays off until formShow() has read a project and can judge the values.
    m_btOk->setEnabled(false);
    m_btCancel =
        bottomButton(QStringLiteral("btCancel"), T::btCancelCaption, T::btCancelHint, this);
    m_help = bottomButton(QStringLiteral("Button1"), T::helpCaption, T::helpHint, this);

    auto* top = new QHBoxLayout;
    top->addWidget(hintPanel);
    top->addWidget(m_pages, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_sbDefault);
    bottom->addStretch(1);
    bottom->addWidget(m_btOk);
    bottom->addWidget(m_btCancel);
    bottom->addWidget(m_help);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    resize(800, 560);

    m_template = std::make_unique<TemplatePreview>(*m_rxShabl->document(), m_templateFolder,
                                                   m_host.prompts());
    // A template is open here only while the dialog shows it.
    connect(this, &QDialog::finished, this, [this] { m_template->releaseLock(); });
    // The host is asked for its project at each call, so a stored path is resolved against the
    // project that is current then, not the one current at construction.
    m_template->setLocator([this](const QString& stored) {
        return located(m_host, stored, StoredPath::Kind::Template);
    });
    // Needs the finished pages, since it also finds the two inner tab widgets. Those are named by
    // their status tips; m_pages has none and takes the general name.
    for (QTabWidget* tabs : findChildren<QTabWidget*>())
        tabs->setAccessibleName(tabs->statusTip().isEmpty() ? T::pagesName : tabs->statusTip());
    connectControls();
}

ToolDialog::~ToolDialog() = default;

void ToolDialog::buildGeneralPage(QWidget* page)
{
    auto* countBox = new QGroupBox(T::countBoxCaption, page);
    countBox->setObjectName(QStringLiteral("CountBox"));
    countBox->setStatusTip(T::countBoxHint);
    // Both counts start at 1 and have different bounds, so unlike the paragraph boxes these do
    // stop at their limits. Planning may change the bounds later through model().
    m_countVop = new BoundedSpinBox(1, ToolLogic::maxQuestions, 1, 1, countBox);
    m_countVop->setObjectName(QStringLiteral("seCountVop"));
    m_countVop->setStatusTip(T::countVopHint);
    m_countBil = new BoundedSpinBox(1, ToolLogic::maxTickets, 1, 1, countBox);
    m_countBil->setObjectName(QStringLiteral("seCountBil"));
    m_countBil->setStatusTip(T::countBilHint);
    m_btMax = flatButton(T::btMaxCaption, T::btMaxHint, countBox);
    m_btMax->setObjectName(QStringLiteral("btMax"));
    m_btOptim = flatButton(T::btOptimCaption, T::btOptimHint, countBox);
    m_btOptim->setObjectName(QStringLiteral("btOptim"));
    // The count buttons leave the focus in the boxes, so a typed count is
    // planned with as typed.
    m_btMax->setFocusPolicy(Qt::NoFocus);
    m_btOptim->setFocusPolicy(Qt::NoFocus);
    m_one = new QCheckBox(T::oneCaption, countBox);
    m_one->setObjectName(QStringLiteral("One"));
    m_one->setStatusTip(T::oneHint);
    m_dubl = new QCheckBox(T::dublCaption, countBox);
    m_dubl->setObjectName(QStringLiteral("Dubl"));
    m_dubl->setStatusTip(T::dublHint);
    auto* countGrid = new QGridLayout(countBox);
    countGrid->addWidget(buddyLabel(T::countVopLabel, m_countVop, countBox), 0, 0);
    countGrid->addWidget(m_countVop, 0, 1);
    countGrid->addWidget(m_btMax, 0, 2);
    countGrid->addWidget(buddyLabel(T::countBilLabel, m_countBil, countBox), 1, 0);
    countGrid->addWidget(m_countBil, 1, 1);
    countGrid->addWidget(m_btOptim, 1, 2);
    countGrid->addWidget(m_one, 2, 0, 1, 3);
    countGrid->addWidget(m_dubl, 3, 0, 1, 3);

    auto* group1 = new QGroupBox(T::groupBox1Caption, page);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    group1->setStatusTip(T::groupBox1Hint);
    m_captName = new QComboBox(group1);
    m_captName->setObjectName(QStringLiteral("cbCaptName"));
    m_captName->setEditable(true);
    m_captName->setInsertPolicy(QComboBox::NoInsert);
    m_captName->addItems(T::captions);
    m_captName->setStatusTip(T::captNameHint);
    m_shabl = new QCheckBox(T::shablCaption, group1);
    m_shabl->setObjectName(QStringLiteral("Shabl"));
    m_shabl->setStatusTip(T::shablHint);
    m_shablName1 = templateList(QStringLiteral("ShablName1"), T::shablName1Hint, group1);
    auto* g1 = new QGridLayout(group1);
    g1->addWidget(buddyLabel(T::captNameLabel, m_captName, group1), 0, 0, 1, 2);
    g1->addWidget(m_captName, 1, 0, 1, 2);
    g1->addWidget(m_shabl, 2, 0);
    g1->addWidget(m_shablName1, 2, 1);
    m_templatePath = new TemplatePathLabel(group1);
    g1->addWidget(m_templatePath, 3, 0, 1, 2);
    g1->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(countBox);
    layout->addWidget(group1);
    // The row handles its own button and messages; choosing a folder there changes none of the
    // values this dialog applies.
    layout->addWidget(new BaseFolderRow(m_host.baseDir(), m_host.prompts(), page));
    layout->addStretch(1);
}

// Builds the template preview with its tool buttons above and the paragraph and alignment controls
// below. The starting values of these controls equal the defaults of TemplateFiles::Layout:
// indents 5, 5 and 15, spacings 1, 1 and 2, alignments 0, 1 and 1.
void ToolDialog::buildFormatPage(QWidget* page)
{
    m_rxShabl = new QTextEdit(page);
    m_rxShabl->setObjectName(QStringLiteral("RxShabl"));
    m_rxShabl->setStatusTip(T::rxShablHint);
    m_rxShabl->setAccessibleName(T::rxShablName);
    m_rxShabl->setFrameShape(QFrame::NoFrame);
    m_rxShabl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rxShabl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rxShabl->setAcceptRichText(true);
    QFont previewFont(ToolLogic::defaultFontName, 8);
    // The default font covers preview text that carries no font of its own; character formats in
    // the template still win.
    m_rxShabl->document()->setDefaultFont(previewFont);
    // With this policy Qt only emits customContextMenuRequested, which connectControls() answers
    // with the host's menu in place of the editor's standard one.
    m_rxShabl->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rxShabl->installEventFilter(this);

    m_shablName2 = templateList(QStringLiteral("ShablName2"), T::shablName2Hint, page);
    m_sbFont = glyphButton(QStringLiteral("sbFont"), QIcon(), QStringLiteral("A"),
                           T::fontCommandHint, page);
    QFont glyph = m_sbFont->font();
    glyph.setBold(true);
    m_sbFont->setFont(glyph);
    m_sbSaveShabl = glyphButton(QStringLiteral("sbSaveShabl"),
                                style()->standardIcon(QStyle::SP_DialogSaveButton),
                                QStringLiteral("S"), T::sbSaveShablHint, page);
    m_sbSaveAsShabl = glyphButton(QStringLiteral("sbSaveAsShabl"),
                                  style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                  QStringLiteral("+"), T::sbSaveAsShablHint, page);
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_shablName2, 1);
    tools->addWidget(m_sbFont);
    tools->addWidget(m_sbSaveShabl);
    tools->addWidget(m_sbSaveAsShabl);

    auto* paragraph = new QTabWidget(page);
    paragraph->setObjectName(QStringLiteral("PageControl3"));
    paragraph->setStatusTip(T::pageControl3Hint);
    // Puts one group of number boxes on a tab of its own. Labels and boxes are paired by position,
    // so both lists must have the same length and order; addRow() also makes each label the buddy
    // of its box.
    const auto boxPage = [paragraph](const QString& caption, const QString& hint,
                                     const QStringList& labels,
                                     const QList<BoundedSpinBox*>& boxes) {
        auto* tab = new QWidget;
        tab->setStatusTip(hint);
        auto* group = new QGroupBox(caption, tab);
        group->setStatusTip(hint);
        auto* form = new QFormLayout(group);
        for (int i = 0; i < boxes.size(); ++i) {
            // The boxes were created on the page and move into the group here, which then owns
            // them.
            boxes[i]->setParent(group);
            form->addRow(labels[i], boxes[i]);
        }
        auto* l = new QVBoxLayout(tab);
        l->addWidget(group);
        paragraph->addTab(tab, caption);
    };
    m_fIndent = paragraphBox(QStringLiteral("FIndent"), ToolLogic::indentStep, 5, page);
    m_rIndent = paragraphBox(QStringLiteral("RIndent"), ToolLogic::indentStep, 5, page);
    m_lIndent = paragraphBox(QStringLiteral("LIndent"), ToolLogic::indentStep, 15, page);
    m_sBefore = paragraphBox(QStringLiteral("SBefore"), 1, 1, page);
    m_sAfter = paragraphBox(QStringLiteral("SAfter"), 1, 1, page);
    m_lSpacing = paragraphBox(QStringLiteral("LSpacing"), 1, 2, page);
    boxPage(T::indentsCaption, T::indentsHint, {T::fIndentLabel, T::rIndentLabel, T::lIndentLabel},
            {m_fIndent, m_rIndent, m_lIndent});
    boxPage(T::spacingCaption, T::spacingHint, {T::sBeforeLabel, T::sAfterLabel, T::lSpacingLabel},
            {m_sBefore, m_sAfter, m_lSpacing});

    auto* align = new QTabWidget(page);
    align->setObjectName(QStringLiteral("PageControl2"));
    align->setStatusTip(T::pageControl2Hint);
    const auto alignPage = [align](const QString& caption, const QString& tabHint,
                                   RadioGroup* group) {
        auto* tab = new QWidget;
        tab->setStatusTip(tabHint);
        // Takes the status tip as the accessible name, because these groups have an empty caption.
        // The tip must therefore be set before the group is passed in.
        group->setAccessibleName(group->statusTip());
        group->setParent(tab);
        auto* l = new QVBoxLayout(tab);
        l->addWidget(group);
        align->addTab(tab, caption);
    };
    m_rTit = new RadioGroup(QString(), T::alignItems, 3);
    m_rTit->setObjectName(QStringLiteral("RTit"));
    m_rTit->setStatusTip(T::rTitHint);
    // Setting an index in code emits no itemClicked, so these starting choices cause no
    // formatting.
    m_rTit->setItemIndex(0);
    m_rCapt = new RadioGroup(QString(), T::alignItems, 3);
    m_rCapt->setObjectName(QStringLiteral("RCapt"));
    m_rCapt->setStatusTip(T::rCaptHint);
    m_rCapt->setItemIndex(1);
    m_rSign = new RadioGroup(QString(), T::alignItems, 3);
    m_rSign->setObjectName(QStringLiteral("RSign"));
    m_rSign->setStatusTip(T::rSignHint);
    m_rSign->setItemIndex(1);
    alignPage(T::headTab, T::headTabHint, m_rTit);
    alignPage(T::captTab, T::captTabHint, m_rCapt);
    alignPage(T::signTab, T::signTabHint, m_rSign);

    auto* controls = new QHBoxLayout;
    controls->addWidget(paragraph);
    controls->addWidget(align);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(m_rxShabl, 1);
    layout->addLayout(controls);
}

// Builds the print font controls, the tickets-per-page choice and the page mark box. The values
// set here only stand until readProjectRec() replaces them.
void ToolDialog::buildFontPage(QWidget* page)
{
    auto* rgFont = new QGroupBox(T::rgFontCaption, page);
    rgFont->setObjectName(QStringLiteral("RGFont"));
    rgFont->setStatusTip(T::rgFontHint);
    m_fontBox = new QComboBox(rgFont);
    m_fontBox->setObjectName(QStringLiteral("FontBox"));
    // The picker is not editable, so a font outside this list cannot be typed; selectFont()
    // decides what is shown for a stored name.
    m_fontBox->addItems(FontList::pickerNames());
    m_fontBox->setStatusTip(T::fontBoxHint);
    m_sizeBox = new BoundedSpinBox(ToolLogic::minFontSize, ToolLogic::maxFontSize,
                                   ToolLogic::defaultFontSize, 1, rgFont);
    m_sizeBox->setObjectName(QStringLiteral("SizeBox"));
    m_sizeBox->setStatusTip(T::sizeBoxHint);
    m_col1 = new QCheckBox(T::col1Caption, rgFont);
    m_col1->setObjectName(QStringLiteral("Col1"));
    m_col1->setStatusTip(T::col1Hint);
    m_colorBox = new ColorPicker(rgFont);
    m_colorBox->setObjectName(QStringLiteral("ColorBox"));
    m_colorBox->setStatusTip(T::colorBoxHint);
    m_colorBox->setAccessibleName(T::colorBoxHint);
    // White: all three colour bytes are full. This may already emit currentIndexChanged, which is
    // harmless only because nothing is connected yet.
    m_colorBox->setColor(0x00FFFFFF);
    m_checkItalic = new QCheckBox(T::italicCaption, rgFont);
    m_checkItalic->setObjectName(QStringLiteral("CheckItalic"));
    m_checkItalic->setStatusTip(T::italicHint);
    m_checkBold = new QCheckBox(T::boldCaption, rgFont);
    m_checkBold->setObjectName(QStringLiteral("CheckBold"));
    m_checkBold->setStatusTip(T::boldHint);
    m_checkNone = new QCheckBox(T::noneCaption, rgFont);
    m_checkNone->setObjectName(QStringLiteral("CheckNone"));
    m_checkNone->setStatusTip(T::noneHint);
    m_defaultSet = flatButton(T::defaultSetCaption, T::defaultSetHint, rgFont);
    m_defaultSet->setObjectName(QStringLiteral("DefaultSet"));
    m_defaultSet->setAutoDefault(false);
    auto* g = new QGridLayout(rgFont);
    g->addWidget(buddyLabel(T::fontBoxLabel, m_fontBox, rgFont), 0, 0);
    g->addWidget(m_fontBox, 0, 1, 1, 2);
    g->addWidget(buddyLabel(T::sizeBoxLabel, m_sizeBox, rgFont), 1, 0);
    g->addWidget(m_sizeBox, 1, 1);
    g->addWidget(m_col1, 2, 0);
    g->addWidget(m_colorBox, 2, 1, 1, 2);
    g->addWidget(m_checkItalic, 3, 0);
    g->addWidget(m_checkBold, 3, 1);
    g->addWidget(m_checkNone, 3, 2);
    g->addWidget(m_defaultSet, 4, 0, 1, 3);

    m_perPage = new RadioGroup(T::perPageCaption, T::perPageItems, 3, page);
    m_perPage->setObjectName(QStringLiteral("CountBilPageBox"));
    m_perPage->setStatusTip(T::perPageHint);
    m_perPage->setItemIndex(1);
    m_hide = new QCheckBox(T::hideCaption, page);
    m_hide->setObjectName(QStringLiteral("Hide"));
    m_hide->setStatusTip(T::hideHint);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(rgFont);
    layout->addWidget(m_perPage);
    layout->addWidget(m_hide);
    layout->addStretch(1);
}

// Joins the controls to three kinds of reaction: judging the buttons again, reformatting the
// preview and running a command. Number boxes, combo boxes and the caption also signal when the
// program sets them, which is why readProjectRec() raises m_filling around its work.
void ToolDialog::connectControls()
{
    const auto update = [this] { updateButton(); };
    connect(m_countBil, &BoundedSpinBox::changed, this, update);
    connect(m_countVop, &BoundedSpinBox::changed, this, update);
    connect(m_sizeBox, &BoundedSpinBox::changed, this, update);
    connect(m_captName, &QComboBox::editTextChanged, this, update);
    connect(m_fontBox, &QComboBox::currentIndexChanged, this, update);
    connect(m_colorBox, &QComboBox::currentIndexChanged, this, update);
    // clicked comes from the user only; setChecked() does not emit it, so code that sets these
    // boxes has to call updateButton() itself.
    for (QCheckBox* box : {m_dubl, m_shabl, m_hide, m_one})
        connect(box, &QCheckBox::clicked, this, update);
    connect(m_perPage, &RadioGroup::itemClicked, this, update);
    // setChecked() does not lead here either, so formShow() and fontDefaults() set the picker's
    // visibility themselves.
    connect(m_col1, &QCheckBox::clicked, this, [this](bool checked) {
        m_colorBox->setVisible(checked);
        updateButton();
    });
    // The numbers must follow the order of StyleString::Box (Bold 0, Italic 1, None 2), because
    // styleClicked() casts them to it.
    connect(m_checkBold, &QCheckBox::clicked, this, [this](bool c) { styleClicked(0, c); });
    connect(m_checkItalic, &QCheckBox::clicked, this, [this](bool c) { styleClicked(1, c); });
    connect(m_checkNone, &QCheckBox::clicked, this, [this](bool c) { styleClicked(2, c); });
    connect(m_defaultSet, &QPushButton::clicked, this, [this] { fontDefaults(); });
    connect(m_sbDefault, &QPushButton::clicked, this, [this] { defaultsFromFiles(); });
    connect(m_btOptim, &QPushButton::clicked, this, [this] { planCounts(false); });
    connect(m_btMax, &QPushButton::clicked, this, [this] { planCounts(true); });

    // While a record is being read the boxes hold a mix of old and new values. readProjectRec()
    // therefore formats once at its end instead of once per changed box.
    const auto format = [this] {
        if (!m_filling)
            viewFormat();
    };
    for (BoundedSpinBox* box : {m_fIndent, m_rIndent, m_lIndent, m_sBefore, m_sAfter, m_lSpacing})
        connect(box, &BoundedSpinBox::changed, this, format);
    for (RadioGroup* group : {m_rTit, m_rCapt, m_rSign})
        connect(group, &RadioGroup::itemClicked, this, format);

    // A template is loaded when the user picks a name or finishes typing one;
    // loading on every keystroke would report a missing file per letter.
    const auto templateChosen = [this](QComboBox* list, QComboBox* other) {
        // One choice can signal twice: picking a name emits textActivated, and leaving the box
        // later emits editingFinished. The second finds the name already noted and does not load
        // again, which would discard edits made in between.
        if (list->property("shownName").toString() != list->currentText())
            chooseTemplate(list, other);
    };
    connect(m_shablName1, &QComboBox::textActivated, this,
            [=] { templateChosen(m_shablName1, m_shablName2); });
    connect(m_shablName2, &QComboBox::textActivated, this,
            [=] { templateChosen(m_shablName2, m_shablName1); });
    connect(m_shablName1->lineEdit(), &QLineEdit::editingFinished, this,
            [=] { templateChosen(m_shablName1, m_shablName2); });
    connect(m_shablName2->lineEdit(), &QLineEdit::editingFinished, this,
            [=] { templateChosen(m_shablName2, m_shablName1); });
    // The dialog passes itself as the TemplateLists, so a save that ends up under a new name shows
    // that name and reads the folder again. The buttons are judged afterwards because the template
    // path may have changed.
    connect(m_sbSaveShabl, &QToolButton::clicked, this, [this] {
        runGuarded(m_host.prompts(), [this] { m_template->save(*this); });
        updateButton();
    });
    connect(m_sbSaveAsShabl, &QToolButton::clicked, this, [this] {
        runGuarded(m_host.prompts(), [this] { m_template->saveAs(*this); });
        updateButton();
    });
    connect(m_sbFont, &QToolButton::clicked, this, [this] { m_host.runFontCommand(); });
    connect(m_rxShabl, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position is relative to the viewport, not to the editor's frame. A host that gives
        // no menu leaves the click without effect.
        if (QMenu* menu = m_host.editorContextMenu())
            menu->exec(m_rxShabl->viewport()->mapToGlobal(pos));
    });

    connect(m_btOk, &QPushButton::clicked, this, [this] { apply(); });
    connect(m_btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_help, &QPushButton::clicked, this, [this] { m_host.showHelp(); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { updateHint(); });
}

QString ToolDialog::templatePath() const
{
    return m_template->path();
}

QString ToolDialog::templateFolder() const
{
    return m_templateFolder;
}

// Collects the working state from the controls without changing anything. Choices are passed as
// plain item indexes, -1 where nothing is checked, and the template path is the stored one, not
// the place where the file was found.
ToolValues ToolDialog::values() const
{
    ToolValues v;
    v.ticketCount = m_countBil->value();
    v.questionCount = m_countVop->value();
    v.caption = m_captName->currentText();
    v.captAlign = m_rCapt->itemIndex();
    v.oneFile = m_one->isChecked();
    v.lIndent = m_lIndent->value();
    v.rIndent = m_rIndent->value();
    v.fIndent = m_fIndent->value();
    v.sBefore = m_sBefore->value();
    v.sAfter = m_sAfter->value();
    v.lSpacing = m_lSpacing->value();
    v.noDuplicates = m_dubl->isChecked();
    v.useTemplate = m_shabl->isChecked();
    v.templatePath = m_template->path();
    v.ticketsPerPage = m_perPage->itemIndex();
    v.hidePageMark = m_hide->isChecked();
    v.signAlign = m_rSign->itemIndex();
    v.headAlign = m_rTit->itemIndex();
    v.fontName = m_fontBox->currentIndex() < 0 ? QString() : m_fontBox->currentText();
    v.fontSize = m_sizeBox->value();
    v.useColor = m_col1->isChecked();
    v.fontColor = m_colorBox->color();
    // The order is that of the members of Boxes: bold, italic, none.
    v.style = {m_checkBold->isChecked(), m_checkItalic->isChecked(), m_checkNone->isChecked()};
    return v;
}

// Judges the values as they stand at the moment of the call against the host's project; no result
// is kept.
bool ToolDialog::okEnabled() const
{
    return ToolLogic::okEnabled(values(), m_host.project());
}

// Qt sends an empty tip when the pointer leaves a control. Ignoring it keeps the last hint
// readable instead of letting the panel flicker.
void ToolDialog::showHint(const QString& text)
{
    if (!text.isEmpty())
        m_stHint->setText(text);
}

bool ToolDialog::event(QEvent* event)
{
    // Every control's hint reaches here when the pointer enters it.
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool ToolDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The template preview takes no line breaks from the keyboard.
    if (watched == m_rxShabl && event->type() == QEvent::KeyPress) {
        // Key_Enter is the key on the number pad. Returning true swallows the key press, so it
        // reaches neither the editor nor the dialog.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ToolDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when the window is restored.
    // Reading the project again then would throw away what the user has entered.
    if (!event->spontaneous())
        formShow();
}

// Brings the dialog in line with the current project each time the program shows it. The record
// goes first, because it supplies the template path and the layout values that loading the
// template depends on.
void ToolDialog::formShow()
{
    readProjectRec(m_host.project());
    setWordWrap(true);
    loadProjectTemplate();
    // Formatting during the steps above marked the preview as edited. Without this reset, apply()
    // would ask about saving a template the user has not touched.
    m_rxShabl->document()->setModified(false);
    setWindowTitle(ToolLogic::windowTitle(m_host.lastProject()));
    m_colorBox->setVisible(m_col1->isChecked());
    // Replaces the entries by the files now in the folder and keeps the names that the steps above
    // put into the lists.
    refill();
    // Opening enables "Применить" by the values alone, whatever the list's
    // selection; the count buttons keep what the filling gave them.
    m_btOk->setEnabled(okEnabled());
    updateHint();
}

// Fills the controls from a record, either the project's own or one of computed defaults. The
// record is only read, so the project stays as it is until apply().
void ToolDialog::readProjectRec(const ProjectRec& rec)
{
    const ToolValues v = ToolLogic::fromRecord(rec);
    const auto layoutOf = [this] {
        return QList<int>{m_fIndent->value(),  m_rIndent->value(),   m_lIndent->value(),
                          m_sBefore->value(),  m_sAfter->value(),    m_lSpacing->value(),
                          m_rTit->itemIndex(), m_rCapt->itemIndex(), m_rSign->itemIndex()};
    };
    // Taken from the controls before and after, so the comparison sees what they really hold: an
    // index or value brought into bounds counts as changed only if the control ends up different.
    const QList<int> before = layoutOf();

    m_filling = true;
    m_countBil->setValue(v.ticketCount);
    m_countVop->setValue(v.questionCount);
    m_captName->setEditText(v.caption);
    m_rCapt->setItemIndex(v.captAlign);
    m_one->setChecked(v.oneFile);
    m_lIndent->setValue(v.lIndent);
    m_rIndent->setValue(v.rIndent);
    m_fIndent->setValue(v.fIndent);
    m_sBefore->setValue(v.sBefore);
    m_sAfter->setValue(v.sAfter);
    m_lSpacing->setValue(v.lSpacing);
    m_dubl->setChecked(v.noDuplicates);
    m_shabl->setChecked(v.useTemplate);
    // Must come before showTemplatePath(), which asks the template for its located path.
    m_template->setPath(v.templatePath);
    m_shablName1->setEditText(ToolLogic::nameWithoutExtension(v.templatePath));
    // Marks the name as handled, so that merely leaving the list does not load the template again.
    m_shablName1->setProperty("shownName", m_shablName1->currentText());
    showTemplatePath();
    m_perPage->setItemIndex(v.ticketsPerPage);
    m_hide->setChecked(v.hidePageMark);
    m_rSign->setItemIndex(v.signAlign);
    m_rTit->setItemIndex(v.headAlign);
    selectFont(v.fontName);
    m_sizeBox->setValue(v.fontSize);
    m_col1->setChecked(v.useColor);
    m_colorBox->setColor(v.fontColor);
    setStyleBoxes(v.style);
    m_filling = false;

    // Changed paragraph or alignment values show on the preview, as they do
    // when the user changes them (which marks the preview as edited).
    if (layoutOf() != before)
        viewFormat();
    updateButton();
}

// Loads the template named by the project into the preview and formats it with the current layout
// values. A path that leads to no file is passed over without a message and the preview stays as
// it was. The preview counts as edited afterwards, so both callers reset the flag.
void ToolDialog::loadProjectTemplate()
{
    const QString path = m_template->located();
    if (!QFileInfo(path).isFile())
        return;
    const QString caption = m_captName->currentText();
    runGuarded(m_host.prompts(), [&] {
        // load() leaves path() alone, unlike choose(), so the project keeps its path as stored
        // even when the file was found elsewhere. If it throws, the name and the formatting below
        // are skipped.
        m_template->load(path);
        showName(ToolLogic::nameWithoutExtension(path));
        m_captName->setEditText(caption);
        viewFormat();
    });
}

void ToolDialog::updateButton()
{
    // Half-filled controls would give a wrong verdict; readProjectRec() calls again once it is
    // done.
    if (m_filling)
        return;
    // All three buttons are judged from one snapshot of the values. A list index of 0 or more
    // counts as a selected file.
    const auto b =
        ToolLogic::updateButton(values(), m_host.project(), m_host.fileListSelected() >= 0);
    m_btOk->setEnabled(b.ok);
    m_btOptim->setEnabled(b.optimum);
    m_btMax->setEnabled(b.maximum);
}

// The upper hint field repeats the caption of the current page; the lower one is left to
// showHint().
void ToolDialog::updateHint()
{
    m_hintPnl->setText(m_pages->tabText(m_pages->currentIndex()));
}

// Applies the nine layout values of the controls to the preview document. Every caller gets a
// preview marked as edited, and those that format for display only have to reset the flag
// afterwards.
void ToolDialog::viewFormat()
{
    TemplateFiles::Layout l;
    l.fIndent = m_fIndent->value();
    l.rIndent = m_rIndent->value();
    l.lIndent = m_lIndent->value();
    l.sBefore = m_sBefore->value();
    l.sAfter = m_sAfter->value();
    l.lSpacing = m_lSpacing->value();
    l.headAlign = m_rTit->itemIndex();
    l.captAlign = m_rCapt->itemIndex();
    l.signAlign = m_rSign->itemIndex();
    QTextDocument* doc = m_rxShabl->document();
    TemplateFiles::viewFormat(*doc, l);
    // Formatting is an edit of the template like any other.
    doc->setModified(true);
    // A cursor made from the document stands at position 0 with no selection, so the preview
    // returns to its top after each formatting.
    QTextCursor start(doc);
    m_rxShabl->setTextCursor(start);
    updateButton();
}

// setChecked() emits no clicked, so setting the boxes here does not run into styleClicked() again.
void ToolDialog::setStyleBoxes(const StyleString::Boxes& boxes)
{
    m_checkBold->setChecked(boxes.bold);
    m_checkItalic->setChecked(boxes.italic);
    m_checkNone->setChecked(boxes.none);
}

// The clicked box has already changed when this runs, so the state read here may break the
// exclusion rule for a moment. With None ticked, a click on Bold reads {true, false, true}, and
// StyleString::clicked() makes it {true, false, false}.
void ToolDialog::styleClicked(int box, bool checked)
{
    const StyleString::Boxes now{m_checkBold->isChecked(), m_checkItalic->isChecked(),
                                 m_checkNone->isChecked()};
    setStyleBoxes(StyleString::clicked(now, StyleString::Box(box), checked));
    updateButton();
}

// Passes the names in the picker's own order, so the index found is valid for the picker. An index
// of -1 leaves no font selected, and values() then reports an empty font name.
void ToolDialog::selectFont(const QString& name)
{
    QStringList names;
    for (int i = 0; i < m_fontBox->count(); ++i)
        names << m_fontBox->itemText(i);
    m_fontBox->setCurrentIndex(FontList::indexOf(names, name));
}

// Lets ToolLogic change a copy of the current values and puts back only style, colour use, font
// name and size. Other pages are not touched, and the colour picker keeps its colour while hidden.
void ToolDialog::fontDefaults()
{
    ToolValues v = values();
    ToolLogic::fontDefaults(v);
    setStyleBoxes(v.style);
    m_col1->setChecked(v.useColor);
    m_colorBox->setVisible(false);
    selectFont(v.fontName);
    m_sizeBox->setValue(v.fontSize);
    updateButton();
}

// Computes a default record from the question files and shows it in the controls. The project
// itself is not written; the user still has to apply the result.
void ToolDialog::defaultsFromFiles()
{
    runGuarded(m_host.prompts(), [this] {
        ProjectRec rec;
        {
            // The inner block ends the wait cursor before the template is loaded, since loading
            // may ask the user about a locked file.
            BusyCursor busy;
            const ProjectRec& project = m_host.project();
            rec =
                ToolLogic::defaultsFromFiles(m_host.baseDir(), m_host.fileListCount(), [&](int i) {
                    // Keeps the index within the record's file slots: -1 reads slot 0, and
                    // maxFiles reads slot maxFiles - 1.
                    const size_t k = size_t(std::clamp(i, 0, ProjectRec::maxFiles - 1));
                    return m_host.questionLineCount(
                        located(m_host, project.Files[k], StoredPath::Kind::QuestionFile));
                });
        }
        readProjectRec(rec);
        // The record read above may name another template, so the preview has to follow. As on
        // opening, the formatting done on the way does not count as an edit.
        if (QFileInfo(m_template->located()).isFile()) {
            loadProjectTemplate();
            m_rxShabl->document()->setModified(false);
        }
        updateButton();
    });
}

// Lets CountPlanning work directly on the models of the two count boxes, which may change both
// values and bounds. Nothing is visible until sync() runs, and typed counts go in as typed because
// the buttons do not take the focus.
void ToolDialog::planCounts(bool maximum)
{
    runGuarded(m_host.prompts(), [&] {
        BusyCursor busy;
        // The boxes show whatever planning got to, also when a file fails.
        struct Show
        {
            BoundedSpinBox* a;
            BoundedSpinBox* b;
            ~Show()
            {
                // Runs when the scope is left, by an exception as well. Each sync() emits
                // changed() if its text differs, and that judges the buttons.
                a->sync();
                b->sync();
            }
        } show{m_countBil, m_countVop};
        CountPlanning::Inputs in;
        in.fileCount = m_host.fileListCount();
        in.selected = m_host.fileListSelected();
        in.noDuplicates = m_dubl->isChecked();
        in.oneFile = m_one->isChecked();
        const ProjectRec& project = m_host.project();
        // Planning asks for line counts by file index; each request resolves the stored path and
        // reads the count through the host, so an unreadable file can end the planning midway.
        const auto lines = [&](int i) {
            const size_t k = size_t(std::clamp(i, 0, ProjectRec::maxFiles - 1));
            return m_host.questionLineCount(
                located(m_host, project.Files[k], StoredPath::Kind::QuestionFile));
        };
        if (maximum)
            CountPlanning::maximum(in, m_countBil->model(), m_countVop->model(), lines);
        else
            CountPlanning::gangValue(in, m_countBil->model(), m_countVop->model(), lines);
    });
    // Needed even when both texts stayed the same, because sync() emits nothing then.
    updateButton();
}

// Loads the template named in one list and carries the name over to the other. If loading throws,
// the other list keeps its name and the preview is not formatted.
void ToolDialog::chooseTemplate(QComboBox* list, QComboBox* other)
{
    const QString name = list->currentText();
    // Remembered before trying, so a name that fails is reported once.
    list->setProperty("shownName", name);
    runGuarded(m_host.prompts(), [&] {
        m_template->choose(name);
        other->setEditText(name);
        // Noted as handled here too, or leaving the other list would load the same template a
        // second time.
        other->setProperty("shownName", name);
        viewFormat();
        // viewFormat() has just set the flag. A freshly chosen template has no edits of the
        // user's, so nothing should be asked about it later.
        m_rxShabl->document()->setModified(false);
        updateButton();
    });
}

// Called by TemplatePreview when a new name is given, and after the project's template is loaded.
// Setting "shownName" along with the text keeps both lists from treating the name as a fresh
// choice.
void ToolDialog::showName(const QString& name)
{
    for (QComboBox* list : {m_shablName1, m_shablName2}) {
        list->setEditText(name);
        list->setProperty("shownName", name);
    }
    showTemplatePath();
}

void ToolDialog::showTemplatePath()
{
    m_templatePath->setTemplate(m_template->located(),
                                StoredPath::projectDirOf(m_host.lastProject()), m_host.baseDir());
}

void ToolDialog::refill()
{
    const QStringList names =
        TemplateFiles::listTemplateNames(m_templateFolder, T::templateExtension);
    for (QComboBox* list : {m_shablName1, m_shablName2}) {
        // clear() and addItems() change the edit text, so it is put aside and restored. That keeps
        // a name that has no file in the folder; "shownName" is untouched, so refilling never
        // counts as a choice.
        const QString text = list->currentText();
        list->clear();
        list->addItems(names);
        list->setEditText(text);
    }
}

void ToolDialog::setWordWrap(bool on)
{
    m_rxShabl->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// Settles unsaved template edits first, then writes the record, tells the host and closes. The
// values are read only after checkSave(), because saving under a new name changes the template
// path that goes into the project.
void ToolDialog::apply()
{
    setWordWrap(false);
    try {
        m_template->checkSave(*this);
    } catch (const AbortError&) {
        // "Отмена" in the template question: nothing is applied, yet the
        // dialog closes as "Применить" does.
        accept();
        return;
    } catch (const VarnoqError& e) {
        // The template could not be saved: stay open with the edits, so the
        // user may save elsewhere or answer "Нет".
        m_host.prompts().message(e.message());
        setWordWrap(true);
        return;
    }
    ToolLogic::applyTo(values(), m_host.project());
    // Comes after applyTo(), so the host finds the new values in its project.
    m_host.projectApplied();
    accept();
}

// Leaves the project record as it was and asks nothing about template edits; templates saved
// earlier from the dialog stay saved. QDialog also calls this for the Escape key.
void ToolDialog::reject()
{
    setWordWrap(false);
    QDialog::reject();
}

QTextCharFormat ToolDialog::currTextFormat() const
{
    return CurrText::format(m_rxShabl->textCursor());
}

// textCursor() returns a copy, so the merged cursor has to be set back for the editor to take over
// its state, such as the format for text typed next.
void ToolDialog::mergeCurrText(const QTextCharFormat& format)
{
    QTextCursor caret = m_rxShabl->textCursor();
    CurrText::merge(caret, format);
    m_rxShabl->setTextCursor(caret);
}

// Flips one character property according to the format at the cursor. The change carries only that
// property, so merging leaves font, size and the other styles as they are.
void ToolDialog::toggleCharStyle(CharStyle style)
{
    const QTextCharFormat now = currTextFormat();
    QTextCharFormat change;
    switch (style) {
    case CharStyle::Bold:
        // Any weight above normal counts as bold: a semi-bold text becomes normal at the first
        // toggle, not bold.
        change.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        break;
    case CharStyle::Italic:
        change.setFontItalic(!now.fontItalic());
        break;
    case CharStyle::Underline:
        change.setFontUnderline(!now.fontUnderline());
        break;
    }
    mergeCurrText(change);
}
