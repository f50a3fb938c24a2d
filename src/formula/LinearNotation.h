#pragma once

#include "formula/MathModel.h"

#include <QString>

// The short, TeX-like notation a teacher types a formula in:
//   \frac{a}{b}  x^{2}  x_{1}  \sqrt[3]{x}  \sum_{i=1}^{n}  \int_{a}^{b}
//   \lim_{x \to 0}  \sin x  \left( ... \right)  \begin{pmatrix} ... \end{pmatrix}
//   \begin{cases} ... \end{cases}  \vec{a}  \overline{AB}  \text{...}  \alpha  \le ...
// parsed into the Office Math model, and the model written back in it so that
// the written text parses into the same elements.
namespace LinearNotation {

inline constexpr int maxLength = 20000;
inline constexpr int maxDepth = 40;

struct Result
{
    Math::Formula formula;
    QString error;     // empty when the text was read; else the Russian message
    int position = -1; // where the error is, 0-based index into the text
    bool ok() const { return error.isEmpty(); }
};

Result parse(const QString& text);
QString write(const Math::Formula& formula);
QString write(const Math::List& list);

} // namespace LinearNotation
