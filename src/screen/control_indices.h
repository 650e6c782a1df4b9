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
constexpr int kLastValveLabel = 57;
constexpr int kFirstStepButton = 58;  // "Svrl + 1", "Svrl - 1"
constexpr int kLastStepButton = 59;
constexpr int kFirstModeButton = 60;  // mode buttons 60..64
constexpr int kLastModeButton = 64;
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

// Single controls by name, for the replies, the masks and the commands.
constexpr int kP1Display = 22;  // measurement values 22..25
constexpr int kP2Display = 23;
constexpr int kTemperatureDisplay = 24;
constexpr int kFlowDisplay = 25;

constexpr int kPaUpperField = 35;  // P2В of PA
constexpr int kPaLowerField = 36;  // P2Н of PA
constexpr int kQaUpperField = 37;
constexpr int kQaLowerField = 38;
constexpr int kQaFlowField = 39;  // Qу of QA
constexpr int kQmUpperField = 40;
constexpr int kQmLower1Field = 41;
constexpr int kQmLower2Field = 42;
constexpr int kQmFlowField = 43;  // Qу of QM

constexpr int kPaChangeButton = 44;  // "Изменить" / "Ввести" of PA, QA, QM
constexpr int kPaEnterButton = 45;
constexpr int kQaChangeButton = 46;
constexpr int kQaEnterButton = 47;
constexpr int kQmChangeButton = 48;
constexpr int kQmEnterButton = 49;

constexpr int kStepUpButton = 58;    // "Svrl + 1"
constexpr int kStepDownButton = 59;  // "Svrl - 1"
constexpr int kQmModeButton = 60;    // mode buttons QM, QA, PA, ШУ, РУ
constexpr int kQaModeButton = 61;
constexpr int kPaModeButton = 62;
constexpr int kStepModeButton = 63;
constexpr int kManualModeButton = 64;
constexpr int kMessageLine = 65;
constexpr int kFailureLabel = 68;
constexpr int kMainsLabel = 69;

// Parameter fields of the regulator parameters panel.
constexpr int kPressurePeriodField = 100;  // period of P control, s
constexpr int kFlowPeriodField = 101;      // period of Q control, s
constexpr int kFailureDelayField = 102;    // failure handling delay, s
constexpr int kDeltaPField = 103;
constexpr int kP2MaxField = 104;
constexpr int kP2MinField = 105;
constexpr int kValveAreaField = 106;   // cross-section of valve 1, mm2
constexpr int kDeltaGField = 107;      // % of valve 1's cross-section
constexpr int kForcedModeField = 108;  // D of the forced mode
constexpr int kP1RangeField = 109;     // sensor ranges
constexpr int kP2RangeField = 110;
constexpr int kValve7WeightField = 111;
constexpr int kValve8WeightField = 112;
constexpr int kFailureDelayLabel = 86;  // "Время задержки отработки отказа ="
constexpr int kBatteryDisplay = 113;
constexpr int kFilterButton = 114;  // "Фильтр"
constexpr int kSetButton = 115;     // "Установить"
constexpr int kExitButton = 116;    // "Выйти"
// Input-filter settings 134..141.
constexpr int kFirstFilterSetting = 134;
constexpr int kFilterFactorField = 135;    // "Коэфф. F ="
constexpr int kFilterSequenceField = 137;  // "Filter seq. ="
constexpr int kFilterTimeField = 139;      // "Filter time ="
constexpr int kPtimeDivisorField = 141;    // "Ptime div. ="
constexpr int kLastFilterSetting = 141;

constexpr int kLastControl = 141;

inline bool IsPhoneButton(int control) {
  return control >= kFirstPhoneButton && control < kFirstPhoneButton + kPhoneButtonCount;
}

}  // namespace ctl
