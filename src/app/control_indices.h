// Names of the controls and control groups that the program switches, by
// their index in the ControlTable. Ranges are inclusive.
#pragma once

namespace ctl {

constexpr int kAddressLabel = 0;

constexpr int kFirstSetpointField = 35;  // PA 35, 36; QA 37..39; QM 40..43
constexpr int kFirstQaField = 37;
constexpr int kLastSetpointField = 43;
constexpr int kFirstQaButton = 46;  // "Изменить" and "Ввести" of QA and QM: 46..49
constexpr int kLastSetpointButton = 49;
constexpr int kFirstValveLabel = 50;  // valves 1..8: 50..57
constexpr int kValveLabelCount = 8;
constexpr int kFirstStepButton = 58;  // "Svrl + 1", "Svrl - 1"
constexpr int kLastModeButton = 64;   // mode buttons 60..64
constexpr int kFailureIndicator = 66;
constexpr int kMainsIndicator = 67;
constexpr int kCalculatedSvrl = 72;
constexpr int kActualSvrl = 73;

constexpr int kParametersButton = 74;    // "Параметры регулятора"
constexpr int kRemoteButton = 75;        // "Внешнее управление"
constexpr int kSelectDeviceButton = 76;  // "Выбор устройства"
constexpr int kConnectButton = 77;  // "Установить соединение" / "Разорвать соединение"

constexpr int kFirstParametersPanel = 78;  // 78..116
constexpr int kLastParametersPanel = 116;

constexpr int kFirstDevicePanel = 117;  // device-selection panel 117..129
constexpr int kFirstPhoneButton = 118;  // phone book entries 0..4: 118..122
constexpr int kPhoneButtonCount = 5;
constexpr int kNumberField = 126;
constexpr int kDeviceList = 127;
constexpr int kOkButton = 128;
constexpr int kCancelButton = 129;
constexpr int kLastDevicePanel = 129;

constexpr int kFirstAddressPanel = 130;  // address panel 130..133
constexpr int kAddressField = 133;
constexpr int kLastAddressPanel = 133;

constexpr int kLastControl = 141;

inline bool IsPhoneButton(int control) {
  return control >= kFirstPhoneButton && control < kFirstPhoneButton + kPhoneButtonCount;
}

}  // namespace ctl
