/*
 * Holds the ten windows as globals and runs the program's start. RunTovra keeps freed memory,
 * builds the Qt application, waits for the fonts and stores the remaining arguments in
 * CommandLineText. It then calls ShowMainWindow, which creates every window, shows and activates
 * the main one and hands the nine hidden ones over to be prepared after its first paint.
 * DestroyWindows deletes them in the reverse of their creation order.
 */
#include "app/startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/tovra1.h"
#include "forms/catlog.h"
#include "forms/form1.h"
#include "forms/form4.h"
#include "forms/form5.h"
#include "forms/form6.h"
#include "forms/form7.h"
#include "forms/form8.h"
#include "forms/help.h"
#include "forms/rendir.h"
#include "forms/takefile.h"
#include "platform/heap_pages.h"
#include "ui/dialogs.h"
#include "ui/font_load.h"
#include "ui/form.h"
#include "ui/look.h"
#include "ui/scale.h"

std::string CommandLineText;

TForm1* Form1 = nullptr;
THelp* Help = nullptr;
Tcatlog_f* catlog_f = nullptr;
TForm6* Form6 = nullptr;
TForm5* Form5 = nullptr;
TForm4* Form4 = nullptr;
TTakeFile* TakeFile = nullptr;
TForm7* Form7 = nullptr;
TForm8* Form8 = nullptr;
TRENDIR* RENDIR = nullptr;

// An empty argument adds neither text nor a blank before the next one, so {"", "x"} joins to "x"
// while {"a", "b"} joins to "a b".
std::string JoinCommandLine(const std::vector<std::string>& argsAfterProgram) {
  std::string text;
  for (const std::string& a : argsAfterProgram) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

void CreateWindows() {
  // The face most of the forms use.
  ui::BuildUnderFont(ui::MakeFont("ＭＳ Ｐゴシック", 15), [] {
    Form1 = new TForm1();
    ui::TForm::SetMainForm(Form1);
    Help = new THelp();
    catlog_f = new Tcatlog_f();
    Form6 = new TForm6();
    Form5 = new TForm5();
    Form4 = new TForm4();
    TakeFile = new TTakeFile();
    Form7 = new TForm7();
    Form8 = new TForm8();
    RENDIR = new TRENDIR();
  });
}

std::vector<ui::TForm*> HiddenWindows() {
  return {Help, catlog_f, Form6, Form5, Form4, TakeFile, Form7, Form8, RENDIR};
}

void DestroyWindows() {
  delete RENDIR;
  delete Form8;
  delete Form7;
  delete TakeFile;
  delete Form4;
  delete Form5;
  delete Form6;
  delete catlog_f;
  delete Help;
  // The main form is unregistered before it is deleted. Each pointer is nulled afterwards, so any
  // code that tests them sees no window.
  ui::TForm::SetMainForm(nullptr);
  delete Form1;
  RENDIR = nullptr;
  Form8 = nullptr;
  Form7 = nullptr;
  TakeFile = nullptr;
  Form4 = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  catlog_f = nullptr;
  Help = nullptr;
  Form1 = nullptr;
}

void ShowMainWindow() {
  CreateWindows();
  Form1->show();
  Form1->Activate();
  // The other windows' first showings are quicker for work done while
  // the program waits for its user.
  ui::PrepareWhenPainted(Form1, HiddenWindows());
}

int RunTovra(int argc, char** argv) {
  platform::KeepFreedMemory();
  ui::FontConfigLoad fonts;
  QApplication app(argc, argv);
  ui::LoadQtTranslations();
  fonts.Wait();
  // The constructor has removed the options Qt took as its own from argv.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  CommandLineText = JoinCommandLine(args);
  // Only std::exception is caught. The windows are destroyed either way, and 0 is returned.
  try {
    ShowMainWindow();
    // The install test asks what the first activation found, then ends.
    if (std::getenv("TOVRA_REPORT_SETUP")) {
      std::printf("ViewerPath=%s\nFilter=%s\n", ViewerPath.c_str(), FilterText.c_str());
    } else {
      app.exec();
    }
  } catch (const std::exception& e) {
    ui::MessageBox(e.what(), ui::ApplicationTitle(), ui::MB_OK);
  }
  DestroyWindows();
  return 0;
}
