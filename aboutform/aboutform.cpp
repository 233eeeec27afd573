#include "aboutform.h"

#include "toolkit/application.h"
#include "toolkit/buttons.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/memo.h"

TAbout* About = nullptr;

TAbout::TAbout() {
    setObjectName(QStringLiteral("About"));
    SetCaption(QStringLiteral("О программе"));
    Label1 = new TLabel(this);
    Button1 = new TButton(this);
    Memo1 = new TMemo(this);
    Label2 = new TLabel(this);
    Label3 = new TLabel(this);
    Label4 = new TLabel(this);
    Image1 = new TImage(this);
    Button1->OnClick = Guarded(this, &TAbout::Button1Click);
    OnShow = Guarded(this, &TAbout::FormShow);
}

void TAbout::Button1Click(QObject*) { Close(); }

void TAbout::FormShow(QObject*) {
    Label4->SetCaption(QStringLiteral("Фильмов: %1").arg(FilmCount));
}
