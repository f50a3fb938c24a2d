/*
 * Supplies the input widgets and path displays that the settings dialog is assembled from. The
 * number box keeps its state in a BoundedIntValue and uses its line edit as a view: typing goes
 * into the model through setText(), while arrows and program changes alter the model first and
 * then call sync(). The radio group and the colour list accept values that match none of their
 * entries, the first by moving to the nearest item, the second by adding an entry. The path
 * displays show native separators and report what the user should know about the location.
 */
#include "settings/SettingsWidgets.h"

#include "base/Errors.h"
#include "base/NamedColors.h"
#include "base/OutsideText.h"
#include "base/Prompts.h"
#include "project/StoredPath.h"
#include "settings/BaseFolderChoice.h"
#include "settings/SettingsTexts.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

BoundedSpinBox::BoundedSpinBox(int lower, int upper, int value, int step, QWidget* parent)
    : QAbstractSpinBox(parent), m_value(lower, upper, value, step)
{
    lineEdit()->setText(m_value.text());
    // textEdited comes only from the user's typing, so the setText() calls in sync() do not run
    // back into the model.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_value.setText(text);
        emit changed();
    });
}

// Compares texts, so a call that brings nothing new emits no changed(). The model is already up to
// date when listeners hear the signal.
void BoundedSpinBox::sync()
{
    if (lineEdit()->text() == m_value.text())
        return;
    lineEdit()->setText(m_value.text());
    emit changed();
}

void BoundedSpinBox::setValue(int value)
{
    m_value.setValue(value);
    sync();
}

void BoundedSpinBox::setUpper(int upper)
{
    m_value.setUpper(upper);
    // Only repaints, so that the arrows follow stepEnabled(); the text stays and changed() is not
    // emitted.
    update();
}

void BoundedSpinBox::stepBy(int steps)
{
    m_value.stepBy(steps);
    sync();
    selectAll();
}

QAbstractSpinBox::StepEnabled BoundedSpinBox::stepEnabled() const
{
    // Equal bounds mean no limit. With bounds 0 and 0 and value 5 the comparisons below would
    // leave the up arrow dead.
    if (m_value.lower() == m_value.upper())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e;
    const int v = m_value.value();
    if (v < m_value.upper())
        e |= StepUpEnabled;
    if (v > m_value.lower())
        e |= StepDownEnabled;
    return e;
}

QValidator::State BoundedSpinBox::validate(QString& input, int&) const
{
    // Whole numbers only, as typed; bounds are not checked while typing.
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (!(c.isDigit() || (i == 0 && c == QLatin1Char('-'))))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// leave() ends the typed state and sync() shows the result before the base class handles the
// event, so its editingFinished listeners find the final text.
void BoundedSpinBox::focusOutEvent(QFocusEvent* event)
{
    m_value.leave();
    sync();
    QAbstractSpinBox::focusOutEvent(event);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    // Rounded up: five items in two columns need three rows, and item 4 lands in row 1, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Items run down the columns, as in a radio group with columns.
        grid->addWidget(button, i % rows, i / rows);
        m_buttons->addButton(button, i);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index from a damaged project is brought to the nearest item, or to
    // none below the first, the way a radio group takes an index.
    const QList<QAbstractButton*> items = m_buttons->buttons();
    // With three items, 7 becomes 2 and -5 becomes -1, for which the group has no button.
    index = std::clamp(index, -1, int(items.size()) - 1);
    if (QAbstractButton* b = m_buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // are cleared.
    m_buttons->setExclusive(false);
    for (QAbstractButton* b : items)
        b->setChecked(false);
    m_buttons->setExclusive(true);
}

namespace {
QIcon swatch(quint32 bgr)
{
    QPixmap pm(16, 12);
    // Red is the lowest byte: 0x000000FF gives a pure red swatch.
    pm.fill(QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}
} // namespace

ColorPicker::ColorPicker(QWidget* parent) : QComboBox(parent)
{
    for (const auto& e : NamedColors::all())
        addItem(swatch(e.bgr), e.name, QVariant::fromValue<uint>(e.bgr));
    // Entries from this index on are extra colours, which setColor() removes again.
    m_namedCount = count();
}

quint32 ColorPicker::color() const
{
    return currentIndex() < 0 ? 0 : currentData().toUInt();
}

// Drops the extra entry of an earlier call first, so at most one unlisted colour stands after the
// named ones.
void ColorPicker::setColor(quint32 bgr)
{
    while (count() > m_namedCount)
        removeItem(count() - 1);
    int i = NamedColors::indexOf(bgr);
    if (i < 0) {
        addItem(swatch(bgr), NamedColors::displayName(bgr), QVariant::fromValue<uint>(bgr));
        i = count() - 1;
    }
    setCurrentIndex(i);
}

TemplatePathLabel::TemplatePathLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("TemplatePath"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TemplatePathLabel::setTemplate(const QString& located, const QString& projectDir,
                                    const QString& baseDir)
{
    // An unusable path is reported as missing without asking the file system, because the exists()
    // test comes second in its condition. The folder test runs only for a file that was found.
    const QString shown = OutsideText::oneLine(QDir::toNativeSeparators(located), 300);
    if (located.isEmpty())
        clear();
    else if (!OutsideText::isUsablePath(located) || !QFileInfo::exists(located))
        setText(SettingsTexts::templateFileMissing.arg(shown));
    else if (!StoredPath::isInsideFolders(located, projectDir, baseDir))
        setText(SettingsTexts::templateFileOutside.arg(shown));
    else
        setText(SettingsTexts::templateFileShown.arg(shown));
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

BaseFolderRow::BaseFolderRow(const QString& current, Prompts& prompts, QWidget* parent)
    : QWidget(parent), m_current(current), m_prompts(prompts)
{
    setObjectName(QStringLiteral("BaseFolder"));
    setStatusTip(SettingsTexts::baseFolderHint);
    m_path = new QLabel(QDir::toNativeSeparators(current), this);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* button = new QPushButton(SettingsTexts::baseFolderButton, this);
    button->setObjectName(QStringLiteral("btBaseFolder"));
    // Enter in the dialog's boxes must not open the folder dialog.
    button->setAutoDefault(false);
    button->setStatusTip(SettingsTexts::baseFolderHint);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(SettingsTexts::baseFolderLabel, this));
    row->addWidget(m_path, 1);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, &BaseFolderRow::choose);
}

// The label keeps showing m_current; a newly chosen folder appears only in its tooltip. Cancelling
// passes silently, while other program errors are shown as a message.
void BaseFolderRow::choose()
{
    try {
        const QString chosen = BaseFolderChoice::choose(m_prompts, m_current);
        // The program works on in the old folder until it starts again.
        if (!chosen.isEmpty())
            m_path->setToolTip(QDir::toNativeSeparators(chosen));
    } catch (const AbortError&) {
    } catch (const VarnoqError& e) {
        m_prompts.message(e.message());
    }
}
