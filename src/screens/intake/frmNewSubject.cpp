#include "screens/intake/frmNewSubject.h"

#include "core/RunRecord.h"
#include "runtime/NumberText.h"
#include "runtime/ProgramEnd.h"
#include "runtime/Questions.h"
#include "screens/common/TextRule.h"
#include "screens/intake/FormLayout.h"
#include "screens/intake/KeyPress.h"
#include "screens/intake/Subjects.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kMostAgeDigits = 3;

}  // namespace

bool IsAgeText(const QString& text) {
    if (text.isEmpty()) return true;
    if (text.size() > kMostAgeDigits) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return text.toInt() >= 1;
}

const QStringList& Majors() {
    static const QStringList majors{
        QT_TRANSLATE_NOOP("frmNewSubject", "Architecture"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Art"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Biological Sciences"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Business"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Chemical Engineering"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Chemistry"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Civil & Environmental Engineering"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Computer Science"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Design"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Drama"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Economics"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Electrical & Computer Engineering"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Engineering & Public Policy"),
        QT_TRANSLATE_NOOP("frmNewSubject", "English"),
        QT_TRANSLATE_NOOP("frmNewSubject", "History"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Industrial Management"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Materials Science & Engineering"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Mathematical Sciences"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Mechanical Engineering"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Music"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Modern Languages"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Philosophy"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Physics"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Psychology"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Social & Decision Sciences"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Statistics"),
        QT_TRANSLATE_NOOP("frmNewSubject", "Other"),
    };
    return majors;
}

QString ShownMajor(const QString& major) {
    return frmNewSubject::tr(major.toUtf8().constData());
}

QString RecordedMajor(const QString& shown) {
    for (const QString& major : Majors())
        if (shown == ShownMajor(major)) return major;
    return shown;
}

frmNewSubject::frmNewSubject(Run& run, ui::TwipScale scale) : run_(run), scale_(scale) {
    intake::SetUpForm(*this, scale_, QStringLiteral("frmNewSubject"), tr("Subject Info: "), 5055,
                      2550);
    intake::SetUpLabel(tagAge, tr("Age:"));
    intake::Place(scale_, tagAge, 360, 480, 615, 375);
    intake::WidenLeftToCaption(tagAge, intake::CaptionMargin(scale_));
    intake::Place(scale_, txtAge, 960, 480, 615, 390);
    fraGender.setTitle(tr("Gender"));
    intake::Place(scale_, fraGender, 1800, 240, 2895, 735);
    optFemale.setText(tr("Female"));
    intake::Place(scale_, optFemale, 240, 360, 1215, 270);
    optMale.setText(tr("Male"));
    intake::Place(scale_, optMale, 1800, 360, 855, 270);
    intake::ScaleOptionMark(optFemale);
    intake::ScaleOptionMark(optMale);
    intake::WidenOptionToCaption(optFemale, optFemale.x(),
                                 optMale.x() - intake::CaptionMargin(scale_));
    intake::WidenOptionToCaption(
        optMale, optFemale.x() + optFemale.sizeHint().width() + intake::CaptionMargin(scale_),
        fraGender.contentsRect().right());
    cboMajor.setEditable(true);
    cboMajor.setCompleter(nullptr);
    cboMajor.setInsertPolicy(QComboBox::NoInsert);
    intake::Place(scale_, cboMajor, 360, 1080, 4335, 390);
    btnBegin.setText(tr("Begin"));
    intake::MakeBold(btnBegin);
    btnBegin.setEnabled(false);
    intake::Place(scale_, btnBegin, 360, 1680, 2055, 495);
    btnCancel.setText(tr("Cancel"));
    intake::Place(scale_, btnCancel, 2640, 1680, 2055, 495);
    setTabOrder(&txtAge, &optFemale);
    setTabOrder(&optFemale, &optMale);
    setTabOrder(&optMale, &cboMajor);
    setTabOrder(&cboMajor, &btnBegin);
    setTabOrder(&btnBegin, &btnCancel);

    ui::AcceptOnly(txtAge, IsAgeText);
    using runtime::EventHandler;
    connect(&txtAge, &QLineEdit::textChanged, this,
            EventHandler(this, &frmNewSubject::noteAgeFilled));
    new intake::KeyPressFilter(txtAge, [this](int& key) { filterAgeKey(key); });
    connect(&optFemale, &QRadioButton::clicked, this,
            EventHandler(this, &frmNewSubject::noteGenderChosen));
    connect(&optMale, &QRadioButton::clicked, this,
            EventHandler(this, &frmNewSubject::noteGenderChosen));
    connect(&cboMajor, &QComboBox::editTextChanged, this,
            EventHandler(this, &frmNewSubject::noteMajorFilled));
    connect(&cboMajor, &QComboBox::activated, this,
            EventHandler(this, &frmNewSubject::noteMajorFilled));
    connect(&btnBegin, &QPushButton::clicked, this, EventHandler(this, &frmNewSubject::begin));
    connect(&btnCancel, &QPushButton::clicked, this, EventHandler(this, &frmNewSubject::cancel));

    StartEmpty();
}

void frmNewSubject::StartEmpty() {
    for (const QString& major : Majors()) cboMajor.addItem(ShownMajor(major));
    cboMajor.setCurrentIndex(-1);
    cboMajor.setEditText(tr("Major"));
    setWindowTitle(windowTitle() + run_.state.SubjectName);
    // Setting the major's text above counts as a change; this undoes it.
    FieldFilled = {false, false, false};
    Registered = false;
    EnableBegin();
}

void frmNewSubject::EnableBegin() {
    btnBegin.setEnabled(FieldFilled[0] && FieldFilled[1] && FieldFilled[2]);
}

void frmNewSubject::noteAgeFilled() {
    FieldFilled[0] = !txtAge.text().trimmed().isEmpty();
    EnableBegin();
}

void frmNewSubject::filterAgeKey(int& key) {
    if (key >= '0' && key <= '9') {
        // No leading zero.
        if (txtAge.text().isEmpty() && key == '0') key = 0;
        if (txtAge.text() == QStringLiteral("0")) txtAge.clear();
    } else if (key == kEnter) {
        key = 0;
        if (btnBegin.isEnabled()) begin();
    } else if (key != kBackspace) {
        key = 0;
    }
}

void frmNewSubject::noteGenderChosen() {
    FieldFilled[1] = true;
    EnableBegin();
}

void frmNewSubject::noteMajorFilled() {
    FieldFilled[2] = !cboMajor.currentText().trimmed().isEmpty();
    EnableBegin();
}

void frmNewSubject::begin() {
    run_.state.Condition =
        run_.setup.graphicalMode ? QStringLiteral("continuous") : QStringLiteral("discrete");
    Registered = RecordDemographics(
        run_, Demographics{
                  RecordedMajor(cboMajor.currentText()),
                  optMale.isChecked() ? QStringLiteral("Male") : QStringLiteral("Female"),
                  runtime::LeadingNumber(txtAge.text()),
              });
    // Taken meanwhile by another station: the login is shown again.
    if (!Registered)
        run_.ask(RegisteredMeanwhileMessage(run_), runtime::Buttons::Ok, runtime::Icon::Warning);
    close();
}

void frmNewSubject::cancel() {
    close();
}
