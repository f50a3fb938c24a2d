/*
 * Drives the editor's formatting from a toolbar and a context menu, with state flowing both ways.
 * Commands and boxes apply changes through a copy of the editor's cursor, while a caret or format
 * change is read into an EditorState and shown in the controls. m_updating is set during that
 * showing, so that the boxes' signals do not write back into the text. While the settings dialog
 * is visible, some commands go to its template editor instead; mayEdit keeps the others off a
 * read-only text. The actions must exist before the controls, because the buttons wrap them.
 */
#include "editor/EditorToolBar.h"

#include "base/AppFolders.h"
#include "base/CommandBoundary.h"
#include "base/Prompts.h"
#include "editor/EditorTexts.h"
#include "editor/FontChoice.h"
#include "editor/Inserts.h"
#include "editor/Numbering.h"
#include "editor/QuestionEdit.h"
#include "editor/SymbolWindow.h"
#include "richtext/CurrText.h"
#include "richtext/Holder.h"
#include "settings/FontList.h"
#include "settings/SettingsWidgets.h"
#include "settings/ToolDialog.h"
#include "spelling/SpellEditorHook.h"
#include "spelling/SpellService.h"
#include "spelling/SpellingTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>

namespace T = EditorTexts;

namespace {

// Small drawn glyphs for the buttons: they need no icon theme.
QIcon glyphIcon(const QString& glyph, bool bold = false, bool italic = false,
                bool underline = false)
{
    // Twice the toolbar's icon size of 20, so the glyph is scaled down rather than up.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Three-character glyphs such as "Аб✓" get the smaller size to fit the square; "RU" and "x²"
    // still take the larger one.
    f.setPixelSize(glyph.size() > 2 ? 16 : 26);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(QColor(0x20, 0x30, 0x50));
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// Four lines of text, aligned left (0), centred (1) or right (2).
QIcon alignIcon(int code)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x20, 0x30, 0x50), 3));
    const int widths[] = {30, 20, 30, 16};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = code == 0 ? 5 : code == 1 ? (40 - w) / 2 : 35 - w;
        p.drawLine(x, 8 + i * 8, x + w, 8 + i * 8);
    }
    return QIcon(pixmap);
}

// Packs red into the lowest byte, the order in which the colour boxes exchange values here: red
// 0x20, green 0x30, blue 0x50 becomes 0x503020. Alpha is dropped.
quint32 bgrOf(const QColor& c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// The inverse of bgrOf. The top byte is ignored and the colour is opaque, so it can be compared
// directly with an opaque palette colour.
QColor colorOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The desktop's calculator, the first one found on the path.
QString findCalculator()
{
    // The order is the preference: the search stops at the first name that resolves, and an empty
    // result means that none did.
    for (const char* name : {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                             "qalculate-gtk", "qalculate-qt", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// A toolbar button whose check mark, when something other than its command
// changes it (a screen reader's toggle action), runs the command as a click
// does: a plain button would only flip the mark and leave the text as it was.
class CommandButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void checkStateSet() override
    {
        QAction* a = defaultAction();
        // Nothing needs running when the action already agrees with the button, as when the
        // action's own change reached it. m_triggering catches the nested calls made while
        // trigger() updates the action and, through it, this button; without it the command could
        // run again.
        if (!a || !a->isCheckable() || a->isChecked() == isChecked() || m_triggering) {
            QToolButton::checkStateSet();
            return;
        }
        m_triggering = true;
        a->trigger();
        m_triggering = false;
        // An exclusive group keeps its checked command checked.
        if (isChecked() != a->isChecked())
            setChecked(a->isChecked());
    }

private:
    bool m_triggering = false;
};

} // namespace

// The editor's signals are connected only after the actions and controls are built, since
// selectionChange touches nearly all of them. The closing call gives them their first state from
// the caret.
EditorToolBar::EditorToolBar(QuestionEdit* editor, Prompts& prompts, QWidget* owner)
    : QToolBar(owner), m_editor(editor), m_prompts(prompts), m_owner(owner),
      m_pageMarkLine(AppFolders::pageMarkLine())
{
    setObjectName(QStringLiteral("FileBar2"));
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_fontChooser = [](const QFont& initial, QWidget* parent) -> std::optional<QFont> {
        bool ok = false;
        // getFont returns a font even when the dialog is cancelled, so only ok tells the two cases
        // apart. fontExecute takes nullopt as "change nothing".
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return chosen;
    };
    buildActions();
    buildControls();

    m_symbolWindow = new SymbolWindow(owner);
    connect(m_symbolWindow, &SymbolWindow::insertRequested, this,
            [this](int code, const QString& font, int charset, int size) {
                insertSymbol(code, font, charset, size);
            });
    connect(m_symbolWindow, &SymbolWindow::undoRequested, m_editor, &QTextEdit::undo);

    m_redMenu = new QMenu(m_editor);
    m_redMenu->setObjectName(QStringLiteral("RedMenu"));
    // Over the settings dialog's template the style commands are its own.
    connect(m_redMenu, &QMenu::aboutToShow, this, [this] { refreshEditable(); });
    m_editor->setContextMenu(m_redMenu);
    // Even with no edit commands this fills the menu with the styles and the page marker, so it is
    // usable before the owner supplies its own actions.
    setEditActions({});
    m_spelling = new SpellEditorHook(m_editor, SpellService::shared(), m_prompts,
                                     [this] { return m_redMenu; });

    // Both signals are needed: moving between equally formatted places changes only the position,
    // while a format change with the caret at rest changes only the format.
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, [this] { selectionChange(); });
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] { selectionChange(); });
    connect(m_editor, &QuestionEdit::paragraphSplit, this, [this] {
        // Enter numbers the new paragraph while numbering is on.
        if (!numberingOn() || m_textReadOnly)
            return;
        QTextCursor caret = m_editor->textCursor();
        Numbering::numberParagraph(caret, m_startLine);
        m_editor->setTextCursor(caret);
    });
    selectionChange();
}

EditorToolBar::~EditorToolBar() = default;

// Null ends the routing of commands to the template. Each call with a dialog creates another
// spelling hook on its template editor, so pass a given dialog once.
void EditorToolBar::setSettingsDialog(ToolDialog* dialog)
{
    m_toolDialog = dialog;
    if (dialog)
        new SpellEditorHook(dialog->templateEditor(), SpellService::shared(), m_prompts,
                            [this] { return m_redMenu; });
}

QAction* EditorToolBar::makeAction(const char* name, const QString& category,
                                   const QString& caption, const QString& hint,
                                   const QString& glyph)
{
    // The owner is both parent and holder of the action, so it must not be null, and a shortcut
    // does not depend on the toolbar being visible. The object name is the key that command()
    // searches for.
    auto* action = new QAction(caption, m_owner);
    action->setObjectName(QLatin1String(name));
    action->setProperty("category", category);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    if (!glyph.isEmpty())
        action->setIcon(glyphIcon(glyph));
    m_owner->addAction(action);
    m_commands << action;
    return action;
}

void EditorToolBar::buildActions()
{
    m_left = makeAction("Left", T::formatCategory, T::left, T::left, QString());
    m_left->setIcon(alignIcon(0));
    m_centre = makeAction("Centre", T::formatCategory, T::centre, T::centreHint, QString());
    m_centre->setIcon(alignIcon(1));
    m_richt = makeAction("Richt", T::formatCategory, T::richt, T::richt, QString());
    m_richt->setIcon(alignIcon(2));
    m_alignGroup = new QActionGroup(this);
    for (QAction* a : {m_left, m_centre, m_richt}) {
        a->setCheckable(true);
        m_alignGroup->addAction(a);
    }
    m_left->setChecked(true);
    // The commands listen to triggered, not toggled: setChecked, which showState uses to display
    // the caret's state, emits only toggled and so does not run them.
    connect(m_left, &QAction::triggered, this, [this] { alignExecute(0); });
    connect(m_centre, &QAction::triggered, this, [this] { alignExecute(1); });
    connect(m_richt, &QAction::triggered, this, [this] { alignExecute(2); });

    m_bold = makeAction("Bold", T::fontCategory, T::bold, T::bold, QString());
    m_bold->setIcon(glyphIcon(QStringLiteral("Ж"), true));
    m_italic = makeAction("Italic", T::fontCategory, T::italic, T::italic, QString());
    m_italic->setIcon(glyphIcon(QStringLiteral("К"), false, true));
    m_underline = makeAction("Underline", T::fontCategory, T::underline, T::underline, QString());
    m_underline->setIcon(glyphIcon(QStringLiteral("Ч"), false, false, true));
    const struct
    {
        QAction* action;
        // The values 1, 2 and 4 are what styleExecute tests to tell the three styles apart.
        int bit;
    } styles[] = {{m_bold, 1}, {m_italic, 2}, {m_underline, 4}};
    for (const auto& s : styles) {
        s.action->setCheckable(true);
        // Copied out because the lambda outlives both the loop variable and the local array.
        QAction* a = s.action;
        const int bit = s.bit;
        connect(a, &QAction::triggered, this, [this, a, bit] { styleExecute(a, bit); });
    }

    m_topIndex =
        makeAction("TopIndex", T::fontCategory, T::topIndex, T::topIndex, QStringLiteral("x²"));
    m_bottonIndex = makeAction("BottonIndex", T::fontCategory, T::bottonIndex, T::bottonIndex,
                               QStringLiteral("x₂"));
    m_indexGroup = new QActionGroup(this);
    // Unlike the alignments, both marks may be off: clicking the checked one clears it, which
    // indexExecute turns into normal text.
    m_indexGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {m_topIndex, m_bottonIndex}) {
        a->setCheckable(true);
        m_indexGroup->addAction(a);
    }
    connect(m_topIndex, &QAction::triggered, this, [this] { indexExecute(m_topIndex, true); });
    connect(m_bottonIndex, &QAction::triggered, this,
            [this] { indexExecute(m_bottonIndex, false); });

    m_font = makeAction("Font", T::fontCategory, QString(), T::fontHint, QStringLiteral("A…"));
    connect(m_font, &QAction::triggered, this, [this] { fontExecute(); });

    m_insertSymbol = makeAction("InsertSymbol", T::insertCategory, T::insertSymbol, T::insertSymbol,
                                QStringLiteral("Ω"));
    connect(m_insertSymbol, &QAction::triggered, this, [this] {
        m_symbolWindow->show();
        m_symbolWindow->raise();
        m_symbolWindow->activateWindow();
    });
    m_insertImage = makeAction("InsertImage", T::insertCategory, T::insertImage, T::insertImage,
                               QStringLiteral("▣"));
    connect(m_insertImage, &QAction::triggered, this, [this] { insertImageExecute(); });

    m_calculator = makeAction("Calculator", T::serviceCategory, T::calculator, T::calculator,
                              QStringLiteral("±"));
    // Searched once, at construction; a calculator installed later is found only by a new toolbar.
    m_calculatorProgram = findCalculator();
    if (m_calculatorProgram.isEmpty()) {
        m_calculator->setEnabled(false);
        m_calculator->setStatusTip(T::noCalculatorHint);
        m_calculator->setToolTip(T::noCalculatorHint);
    }
    connect(m_calculator, &QAction::triggered, this, [this] { calculatorExecute(); });
    // The desktop switches the keyboard layout itself, for every program.
    m_langKey =
        makeAction("LangKey", T::serviceCategory, T::langKey, T::langKeyHint, QStringLiteral("RU"));
    m_langKey->setEnabled(false);

    m_autoNumer = makeAction("AutoNumer", T::insertCategory, T::autoNumer, T::autoNumer,
                             QStringLiteral("1."));
    m_autoNumer->setCheckable(true);
    connect(m_autoNumer, &QAction::triggered, this, [this] { autoNumerExecute(); });
    m_insertLabel = makeAction("InsertLabel", T::insertCategory, T::insertLabel, T::insertLabel,
                               QStringLiteral("¶"));
    connect(m_insertLabel, &QAction::triggered, this, [this] { insertLabelExecute(); });
    // The context menu names the same command differently.
    // The keys teachers know from word processors; Ctrl+L stays the
    // project's save, so "Влево" has none.
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);
    m_centre->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    m_richt->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    m_insertLabel->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    // A QAction has one caption, so the menu's wording needs an action of its own. It bypasses
    // makeAction and is therefore absent from commands(). Triggering passes through m_insertLabel,
    // which does nothing while disabled, so refreshEditable switches both.
    m_insertLabelItem = new QAction(T::insertLabelMenu, this);
    m_insertLabelItem->setObjectName(QStringLiteral("InsertLabelItem"));
    m_insertLabelItem->setStatusTip(T::insertLabel);
    connect(m_insertLabelItem, &QAction::triggered, m_insertLabel, &QAction::trigger);

    SpellService& spelling = SpellService::shared();
    m_spellCheck = makeAction("SpellCheck", T::serviceCategory, SpellingTexts::command,
                              SpellingTexts::commandHint, QStringLiteral("Аб✓"));
    m_spellCheck->setCheckable(true);
    // Set before toggled is connected, so showing the initial state does not write it back to the
    // service. Without a dictionary the mark is off even when checking is enabled.
    m_spellCheck->setChecked(spelling.available() && spelling.enabled());
    m_spellCheck->setEnabled(spelling.available());
    // Without a dictionary, or with one of the two, the hint names the package.
    const QString missing = spelling.missingHint();
    if (!missing.isEmpty()) {
        m_spellCheck->setStatusTip(missing);
        m_spellCheck->setToolTip(missing);
    }
    connect(m_spellCheck, &QAction::toggled, this,
            [](bool on) { SpellService::shared().setEnabled(on); });
}

void EditorToolBar::buildControls()
{
    m_fontSize = new QSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    // Zero must be allowed so that the box can show a missing size. The upper limit is the one
    // EditorStates::of clamps to, so setValue never has to cut a shown size.
    m_fontSize->setRange(0, EditorStates::maxShownSize);
    m_fontSize->setStatusTip(T::fontSizeHint);
    m_fontSize->setToolTip(T::fontSizeHint);
    m_fontSize->setAccessibleName(T::fontSizeHint);
    m_fontName = new QComboBox(this);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->addItems(FontList::pickerNames());
    // The box shows the face at the caret even where it is not installed,
    // in its line, while its list stays the installed fonts.
    m_fontName->setEditable(true);
    // A typed name that is not in the list would otherwise be added to it on Enter.
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    m_fontName->setStatusTip(T::fontNameHint);
    m_fontName->setToolTip(T::fontNameHint);
    m_fontName->setAccessibleName(T::fontNameHint);
    m_fontName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_fontColor = new ColorPicker(this);
    m_fontColor->setObjectName(QStringLiteral("FontColor"));
    m_fontColor->setStatusTip(T::fontColorHint);
    m_fontColor->setToolTip(T::fontColorHint);
    m_fontColor->setAccessibleName(T::fontColorHint);
    m_backColor = new ColorPicker(this);
    m_backColor->setObjectName(QStringLiteral("BackColor"));
    m_backColor->setStatusTip(T::backColorHint);
    m_backColor->setToolTip(T::backColorHint);
    m_backColor->setAccessibleName(T::backColorHint);
    m_backColor->setColor(bgrOf(Qt::white));
    for (ColorPicker* box : {m_fontColor, m_backColor})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    addWidget(m_fontSize);
    addWidget(m_fontName);
    addWidget(m_fontColor);
    addWidget(m_backColor);
    const struct
    {
        QAction* action;
        const char* button;
    } checks[] = {{m_bold, "tbBold"},
                  {m_italic, "tbItalic"},
                  {m_underline, "tbUnderline"},
                  {m_bottonIndex, "tbBotton"},
                  {m_topIndex, "tbTop"},
                  {m_left, "tbLeft"},
                  {m_centre, "tbCentre"},
                  {m_richt, "tbRicht"},
                  {m_font, "sbFontBar"},
                  {m_insertSymbol, "ToolButton9"},
                  {m_insertImage, "ToolButton10"},
                  {m_calculator, "ToolButton7"},
                  {m_langKey, "ToolButton12"},
                  {m_autoNumer, "tbAutoNumer"},
                  {m_insertLabel, "tbInsertLabel"},
                  {m_spellCheck, "tbSpellCheck"}};
    for (const auto& c : checks) {
        // These four each start a new group of buttons.
        if (c.action == m_font || c.action == m_insertSymbol || c.action == m_autoNumer ||
            c.action == m_spellCheck)
            addSeparator();
        auto* button = new CommandButton(this);
        button->setDefaultAction(c.action);
        button->setAutoRaise(true);
        // A click must leave the keyboard focus in the text, so that typing goes on at the caret.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(iconSize());
        button->setToolButtonStyle(toolButtonStyle());
        addWidget(button);
        m_buttons.insert(c.action, button);
        button->setObjectName(QLatin1String(c.button));
        // Screen readers and tests over the accessibility bus find the button
        // by its caption, or by its hint where it has none.
        const QString caption = c.action->text().remove(QLatin1Char('&'));
        // An ampersand in a caption only marks the access key and must not be read out. Font has
        // an empty caption, so its hint becomes the name.
        button->setAccessibleName(caption.isEmpty() ? c.action->statusTip() : caption);
    }
    // Names follow the captions the numbering command changes.
    connect(m_autoNumer, &QAction::changed, this, [this] {
        if (QWidget* b = buttonFor(m_autoNumer))
            b->setAccessibleName(m_autoNumer->text());
    });

    // valueChanged also fires for the setValue in showState; without the m_updating test, moving
    // the caret would write its size into the text. Typing 12 merges 1 and then 12, so the focus
    // stays in the box between the digits.
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int points) {
        // A size of 0 is no size: the box passes through it while typing.
        if (m_updating || points < 1)
            return;
        QTextCharFormat change;
        change.setFontPointSize(points);
        mergeCurrText(change);
    });
    connect(m_fontName, &QComboBox::textActivated, this, [this](const QString& name) {
        if (m_updating || name.isEmpty())
            return;
        QTextCharFormat change;
        change.setFontFamilies(QStringList{name});
        mergeCurrText(change);
        m_editor->setFocus();
    });
    connect(m_fontColor, &QComboBox::activated, this, [this] {
        if (m_updating)
            return;
        QTextCharFormat change;
        const QColor picked = colorOf(m_fontColor->color());
        // Picking the palette's own text colour is recorded as automatic, not as a fixed colour.
        // It is the reverse of showState, which displays automatic text in that colour.
        if (picked == m_editor->palette().color(QPalette::WindowText))
            CurrText::setAutomaticColor(change);
        else
            change.setForeground(picked);
        mergeCurrText(change);
        m_editor->setFocus();
    });
    connect(m_backColor, &QComboBox::activated, this, [this] {
        if (m_updating)
            return;
        QTextCharFormat change;
        const QColor picked = colorOf(m_backColor->color());
        // In the same way, the palette's base colour stands for no highlight, so choosing it takes
        // the highlight off instead of painting the background.
        if (picked == m_editor->palette().color(QPalette::Base))
            CurrText::clearHighlight(change);
        else
            change.setBackground(picked);
        mergeCurrText(change);
        m_editor->setFocus();
    });
}

QToolButton* EditorToolBar::buttonFor(QAction* action) const
{
    // Null for an action without a button, such as the context menu's page marker item.
    return m_buttons.value(action);
}

QList<QAction*> EditorToolBar::commands() const
{
    return m_commands;
}

QAction* EditorToolBar::command(const QString& name) const
{
    // Matches the exact object name given to makeAction, such as "Bold"; an unknown name gives
    // null.
    for (QAction* a : m_commands)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void EditorToolBar::setEditActions(const QList<QAction*>& edits)
{
    // Clearing first makes a repeated call replace the menu. It deletes the separators, which the
    // menu owns, while the shared actions belong to other objects and are merely taken out.
    m_redMenu->clear();
    m_redMenu->addActions(edits);
    if (!edits.isEmpty())
        m_redMenu->addSeparator();
    m_redMenu->addActions({m_bold, m_italic, m_underline});
    m_redMenu->addSeparator();
    m_redMenu->addAction(m_insertLabelItem);
}

bool EditorToolBar::templateRouted() const
{
    // A dialog that exists but is hidden does not count: commands then go to the main editor.
    return m_toolDialog && m_toolDialog->isVisible();
}

void EditorToolBar::setTextReadOnly(bool readOnly)
{
    m_textReadOnly = readOnly;
    refreshEditable();
}

void EditorToolBar::refreshEditable()
{
    // The context menu is shared with the template editor, so a read-only main text must not
    // disable its commands while the dialog is open. The toolbar's own controls are enabled along
    // with them; mayEdit still protects the main text.
    const bool editable = !m_textReadOnly || templateRouted();
    for (QAction* a :
         {m_left, m_centre, m_richt, m_bold, m_italic, m_underline, m_topIndex, m_bottonIndex,
          m_font, m_insertSymbol, m_insertImage, m_autoNumer, m_insertLabel, m_insertLabelItem})
        a->setEnabled(editable);
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_fontSize, m_fontName, m_fontColor, m_backColor})
        box->setEnabled(editable);
}

// Looks only at the main text's read-only state, not at the routing, so a command that can go to
// the template must branch off before calling this.
bool EditorToolBar::mayEdit()
{
    if (!m_textReadOnly)
        return true;
    // A triggered check mark or a box moved goes back to the text's state.
    selectionChange();
    return false;
}

void EditorToolBar::mergeCurrText(const QTextCharFormat& change)
{
    if (!mayEdit())
        return;
    // textCursor() returns a copy. Handing it back after the merge lets the editor take up the
    // cursor's format for the next typed text.
    QTextCursor caret = m_editor->textCursor();
    CurrText::merge(caret, change);
    m_editor->setTextCursor(caret);
}

// ---- the synchronisation ----------------------------------------------------

void EditorToolBar::selectionChange()
{
    // The state is read in full before any control changes. The flag must be reset on an exception
    // too, or the boxes would ignore the user from then on.
    const EditorState state = EditorStates::of(m_editor->textCursor());
    m_updating = true;
    try {
        showState(state);
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void EditorToolBar::showState(const EditorState& s)
{
    m_bold->setChecked(s.bold);
    m_italic->setChecked(s.italic);
    m_underline->setChecked(s.underline);
    m_topIndex->setChecked(s.superscript);
    m_bottonIndex->setChecked(s.subscript);
    m_fontSize->setValue(s.fontSize);
    // The names come from the box itself, so the result is an index into its present list; a
    // negative one means that the font is not there.
    const int font = FontList::indexOf(
        [this] {
            QStringList names;
            for (int i = 0; i < m_fontName->count(); ++i)
                names << m_fontName->itemText(i);
            return names;
        }(),
        s.fontName);
    m_fontName->setCurrentIndex(font);
    // Must follow setCurrentIndex, because an index of -1 empties the line of an editable box.
    if (font < 0)
        m_fontName->setEditText(s.fontName);
    // An unset callback counts as not compiling. During a run the colour boxes keep their last
    // values while the other controls still follow the caret.
    if (!m_compiling || !m_compiling()) {
        const QColor text =
            s.textColor.isValid() ? s.textColor : m_editor->palette().color(QPalette::WindowText);
        m_fontColor->setColor(bgrOf(text));
        const QColor back =
            s.backColor.isValid() ? s.backColor : m_editor->palette().color(QPalette::Base);
        m_backColor->setColor(bgrOf(back));
    }
    switch (s.alignment) {
    case EditorState::Alignment::Left:
        m_left->setChecked(true);
        break;
    case EditorState::Alignment::Centre:
        m_centre->setChecked(true);
        break;
    case EditorState::Alignment::Right:
        m_richt->setChecked(true);
        break;
    case EditorState::Alignment::Unchanged:
        break;
    }
    emit caretPositionChanged(s.caretPosition);
}

// ---- the commands -------------------------------------------------------------

void EditorToolBar::alignExecute(int code)
{
    if (m_updating || !mayEdit())
        return;
    QTextCursor caret = m_editor->textCursor();
    Holder::updateEditAlign(caret, code);
    // Alignment belongs to the paragraph, so the character format signal does not report it and
    // the state is read again here.
    selectionChange();
}

void EditorToolBar::styleExecute(QAction* action, int bit)
{
    // Triggering has already flipped the check mark, so it is flipped back. setChecked does not
    // emit triggered, so this does not call the command again.
    if (templateRouted()) {
        // The template's word changes; the main editor and the check mark
        // stay as they were.
        action->setChecked(!action->isChecked());
        m_toolDialog->toggleCharStyle(bit == 1   ? ToolDialog::CharStyle::Bold
                                      : bit == 2 ? ToolDialog::CharStyle::Italic
                                                 : ToolDialog::CharStyle::Underline);
        return;
    }
    if (m_updating)
        return;
    // Only the one style property is set, so merging over a mixed selection leaves fonts, sizes
    // and the other styles as they are.
    QTextCharFormat change;
    const bool on = action->isChecked();
    if (bit == 1)
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (bit == 2)
        change.setFontItalic(on);
    else
        change.setFontUnderline(on);
    mergeCurrText(change);
    selectionChange();
}

void EditorToolBar::indexExecute(QAction* action, bool superscript)
{
    if (m_updating)
        return;
    QTextCharFormat change;
    // The mark already shows the state after the click: clicking a checked "x²" arrives here
    // unchecked and gives normal alignment.
    change.setVerticalAlignment(!action->isChecked() ? QTextCharFormat::AlignNormal
                                : superscript        ? QTextCharFormat::AlignSuperScript
                                                     : QTextCharFormat::AlignSubScript);
    mergeCurrText(change);
}

void EditorToolBar::fontExecute()
{
    // Decided once, before the font dialog opens, so the font offered and the change made concern
    // the same editor.
    const bool routed = templateRouted();
    const QTextCharFormat now =
        routed ? m_toolDialog->currTextFormat() : CurrText::format(m_editor->textCursor());
    const QTextEdit* target = routed ? m_toolDialog->templateEditor() : m_editor;
    const QFont initial = FontChoice::initialFont(now, target->document()->defaultFont());
    QWidget* parent = routed ? static_cast<QWidget*>(m_toolDialog) : m_owner;
    const std::optional<QFont> chosen = m_fontChooser(initial, parent);
    if (!chosen)
        return;
    const QTextCharFormat change = FontChoice::change(initial, *chosen);
    // Accepting the dialog without a difference leaves the text alone.
    if (change.properties().isEmpty())
        return;
    if (routed) {
        m_toolDialog->mergeCurrText(change);
    } else {
        mergeCurrText(change);
        selectionChange();
    }
}

void EditorToolBar::insertImageExecute()
{
    if (!mayEdit())
        return;
    runGuarded(m_prompts, [this] {
        const QString path = m_prompts.openFileName(T::openPictureTitle, QString(),
                                                    T::pictureFilters.split(QStringLiteral(";;")));
        if (path.isEmpty())
            return;
        // Taken after the file dialog has closed, so the picture goes where the caret is then, not
        // where it was when the command began.
        QTextCursor caret = m_editor->textCursor();
        PictureInsert::insertFromFile(caret, path);
        m_editor->setTextCursor(caret);
    });
}

void EditorToolBar::insertSymbol(int code, const QString& fontName, int charset, int size)
{
    // The symbol window is not modal and can still send requests after the text has become
    // read-only, when disabling its command no longer helps.
    if (!mayEdit())
        return;
    QTextCursor caret = m_editor->textCursor();
    SymbolTable::insert(caret, code, fontName, charset, size);
    m_editor->setTextCursor(caret);
}

// The check mark alone is not enough: the frame must also be the root of the document now in the
// editor, so numbering begun in one document does not carry over to another.
bool EditorToolBar::numberingOn() const
{
    return m_autoNumer->isChecked() && m_numberedFrame &&
           m_numberedFrame == m_editor->document()->rootFrame();
}

void EditorToolBar::showNumbering(bool on)
{
    m_autoNumer->setChecked(on);
    // The hint names what the next click does, so "off" is shown while numbering is on. Setting
    // the text emits changed, which renews the button's accessible name.
    m_autoNumer->setStatusTip(on ? T::autoNumerOff : T::autoNumerOn);
    m_autoNumer->setToolTip(m_autoNumer->statusTip());
    m_autoNumer->setText(m_autoNumer->statusTip());
}

void EditorToolBar::autoNumerExecute()
{
    // The click has already flipped the mark, so checked means switching on, which edits a
    // paragraph and needs permission. Switching off changes no text and is allowed on a read-only
    // one.
    if (m_autoNumer->isChecked() && !mayEdit()) {
        m_autoNumer->setChecked(false);
        return;
    }
    m_editor->setFocus();
    // The old frame must be let go first, or its destruction would later switch off numbering that
    // was started anew.
    if (m_numberedFrame)
        disconnect(m_numberedFrame, nullptr, this, nullptr);
    m_numberedFrame = nullptr;
    if (!m_autoNumer->isChecked()) {
        showNumbering(false);
        return;
    }
    const QTextCursor caret = m_editor->textCursor();
    // Kept as a member because each paragraph split off by Enter is numbered with the same start
    // line.
    m_startLine = Numbering::continuedStartLine(caret);
    // Numbered through a cursor of its own: the editor's caret keeps its
    // place in the text, as the document moves it along.
    QTextCursor line(m_editor->document());
    line.setPosition(caret.position());
    Numbering::numberParagraph(line, m_startLine);
    // The numbering is this document's: a file opened, closed or compiled
    // into the editor clears the document, which ends its root frame.
    m_numberedFrame = m_editor->document()->rootFrame();
    // The action belongs to the owner, not to the toolbar, so during teardown it may be gone
    // before the frame is destroyed. The pointer is null then and the handler does nothing.
    QPointer<QAction> command(m_autoNumer);
    connect(m_numberedFrame, &QObject::destroyed, this, [this, command] {
        if (command)
            showNumbering(false);
    });
    showNumbering(true);
}

void EditorToolBar::insertLabelExecute()
{
    // From the template editor's context menu the marker goes into the
    // template: templates carry marker lines too, and the main editor lies
    // hidden under the dialog.
    const bool routed = templateRouted();
    // The main text's read-only state matters only when the marker goes there; the template may
    // take one regardless.
    if (!routed && !mayEdit())
        return;
    QTextEdit* target = routed ? m_toolDialog->templateEditor() : m_editor;
    QTextCursor caret = target->textCursor();
    Numbering::insertPageMarker(caret, m_pageMarkLine, m_hidePageMark && m_hidePageMark());
    target->setTextCursor(caret);
    target->setFocus();
}

void EditorToolBar::calculatorExecute()
{
    // Started detached, so the calculator stays open after this program ends.
    if (!m_calculatorProgram.isEmpty())
        QProcess::startDetached(m_calculatorProgram, {});
}
