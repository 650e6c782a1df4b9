// The round's lines into the event journal, and the site of the round's
// call onto the alarms that come from it.
#pragma once
#include "alarms/alarm_list.h"
#include "app/round_adapter.h"
#include "journal/event_journal.h"
#include "rounds/site_text.h"

class JournalRoundReports final : public RoundReports {
 public:
  // `alarms`: the alarm list, null for none.
  JournalRoundReports(Journal& journal, AlarmList* alarms) : journal_(journal), alarms_(alarms) {}

  void RoundLine(const std::string& site, const std::string& text) override {
    journal_.RoundNoted(text.c_str(), ProgramTextOfSiteName(site).c_str());
  }
  void SiteCalled(const std::string& site) override {
    if (alarms_ != nullptr) alarms_->SetSite(ProgramTextOfSiteName(site).c_str());
  }

 private:
  Journal& journal_;
  AlarmList* alarms_ = nullptr;
};
