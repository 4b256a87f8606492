// The spin edit box of the desktop window system.
#include "faces/qt/spin_edit.h"

#include <QLineEdit>
#include <algorithm>
#include <cstdint>

#include "base/text_integer.h"

namespace veltra {

// Keeps free text in the line edit and derives the number from it on demand: Number parses the
// text and saturates it into an int. stepBy adds the steps in 64 bits, so the sum cannot overflow,
// and clamps the result into the range. stepEnabled enables each arrow only while the number lies
// inside that range, and focus loss is passed on as FocusLost after the base handling.
SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

QString SpinEdit::Text() const {
    return lineEdit()->text();
}

void SpinEdit::SetText(const QString& text) {
    lineEdit()->setText(text);
}

void SpinEdit::SetRange(int low, int high) {
    minimum = low;
    // An inverted range collapses to its low end: SetRange(5, 3) gives 5..5.
    maximum = std::max(low, high);
    update();
}

int SpinEdit::Number() const {
    return SaturateInt32(IntegerOfText(Text().toStdString()));
}

void SpinEdit::stepBy(int steps) {
    const int64_t next = std::clamp<int64_t>(int64_t{Number()} + steps, minimum, maximum);
    SetText(QString::number(next));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    const int value = Number();
    StepEnabled enabled = StepNone;
    if (value < maximum) enabled |= StepUpEnabled;
    if (value > minimum) enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    emit FocusLost();
}

}  // namespace veltra
