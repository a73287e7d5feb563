/*
 * Checks that SetUpMainForm() builds the complete main window: its objects, their places in
 * layouts and stacks, and their start values. One macro list drives the inventory: Members() turns
 * it into object, name and class records, which are compared with the real object tree under the
 * window. Table-driven tests use the row tag as an object name, look the object up and compare it
 * with the row's columns. One shared form is only read; tests that change something or want
 * untouched state build their own. A change to the form needs matching changes in the list, the
 * counts and the tables.
 */
#include "tests/support/widgets/widgettest.h"
#include "app/mainform.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QtTest>
#include <map>
#include <memory>

namespace ZERAK_TEST_UNIT {

// Every member of the generated main form with its class, in outline order.
#define ZERAK_FORM_MEMBERS(ZERAK_MEMBER)                                                           \
    ZERAK_MEMBER(centralWidget, QWidget)                                                           \
    ZERAK_MEMBER(verticalLayout, QVBoxLayout)                                                      \
    ZERAK_MEMBER(topBar, QStackedWidget)                                                           \
    ZERAK_MEMBER(page_nirBtns, QWidget)                                                            \
    ZERAK_MEMBER(horizontalLayout_6, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnSpecMode, QPushButton)                                                         \
    ZERAK_MEMBER(btnGoHome, QPushButton)                                                           \
    ZERAK_MEMBER(btnCancel_Warmup, QPushButton)                                                    \
    ZERAK_MEMBER(btnStop, QPushButton)                                                             \
    ZERAK_MEMBER(btnStart, QPushButton)                                                            \
    ZERAK_MEMBER(btnScan, QPushButton)                                                             \
    ZERAK_MEMBER(btnSwitchPadView, QPushButton)                                                    \
    ZERAK_MEMBER(btnShowGrafik, QPushButton)                                                       \
    ZERAK_MEMBER(btnShowLiveSpec, QPushButton)                                                     \
    ZERAK_MEMBER(btnSavePad, QPushButton)                                                          \
    ZERAK_MEMBER(btnLoadPad, QPushButton)                                                          \
    ZERAK_MEMBER(btnMode, QPushButton)                                                             \
    ZERAK_MEMBER(btnMdfy, QPushButton)                                                             \
    ZERAK_MEMBER(btnMenu, QPushButton)                                                             \
    ZERAK_MEMBER(btnScaleNet, QPushButton)                                                         \
    ZERAK_MEMBER(page_specBtns, QWidget)                                                           \
    ZERAK_MEMBER(horizontalLayout_2, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnLoadSpec, QPushButton)                                                         \
    ZERAK_MEMBER(btnSaveSpec, QPushButton)                                                         \
    ZERAK_MEMBER(btnDetect, QPushButton)                                                           \
    ZERAK_MEMBER(btnRemotePrint2, QPushButton)                                                     \
    ZERAK_MEMBER(btnScaleNet2, QPushButton)                                                        \
    ZERAK_MEMBER(btnZoom_2, QPushButton)                                                           \
    ZERAK_MEMBER(btnNew, QPushButton)                                                              \
    ZERAK_MEMBER(btnClearSpec, QPushButton)                                                        \
    ZERAK_MEMBER(btnMeasureMode_2, QPushButton)                                                    \
    ZERAK_MEMBER(page_3, QWidget)                                                                  \
    ZERAK_MEMBER(midFrame, QFrame)                                                                 \
    ZERAK_MEMBER(horizontalLayout_5, QHBoxLayout)                                                  \
    ZERAK_MEMBER(calBar, QStackedWidget)                                                           \
    ZERAK_MEMBER(page, QWidget)                                                                    \
    ZERAK_MEMBER(verticalLayout_6, QVBoxLayout)                                                    \
    ZERAK_MEMBER(btnGoHome3, QPushButton)                                                          \
    ZERAK_MEMBER(btnCalTL, QPushButton)                                                            \
    ZERAK_MEMBER(btnCalBR, QPushButton)                                                            \
    ZERAK_MEMBER(btnCalBL, QPushButton)                                                            \
    ZERAK_MEMBER(btnCalTR, QPushButton)                                                            \
    ZERAK_MEMBER(btnCalC, QPushButton)                                                             \
    ZERAK_MEMBER(page_2, QWidget)                                                                  \
    ZERAK_MEMBER(specToolsBar, QStackedWidget)                                                     \
    ZERAK_MEMBER(page_4, QWidget)                                                                  \
    ZERAK_MEMBER(verticalLayout_8, QVBoxLayout)                                                    \
    ZERAK_MEMBER(btnSwitchLaserMesskopf, QPushButton)                                              \
    ZERAK_MEMBER(btnGoHome2, QPushButton)                                                          \
    ZERAK_MEMBER(btnRecalHome, QPushButton)                                                        \
    ZERAK_MEMBER(btnFreeze2, QPushButton)                                                          \
    ZERAK_MEMBER(page_5, QWidget)                                                                  \
    ZERAK_MEMBER(contentFrame, QFrame)                                                             \
    ZERAK_MEMBER(gridLayout_2, QGridLayout)                                                        \
    ZERAK_MEMBER(splitter, QSplitter)                                                              \
    ZERAK_MEMBER(resultTableLayout, QFrame)                                                        \
    ZERAK_MEMBER(verticalLayout_9, QVBoxLayout)                                                    \
    ZERAK_MEMBER(ResultTabWidget, QTabWidget)                                                      \
    ZERAK_MEMBER(resultTable, QTableWidget)                                                        \
    ZERAK_MEMBER(measureGraph, QCustomPlot)                                                        \
    ZERAK_MEMBER(lblSummary, QLabel)                                                               \
    ZERAK_MEMBER(spectralView, QSpectrumWidget)                                                    \
    ZERAK_MEMBER(colorSelector, QFrame)                                                            \
    ZERAK_MEMBER(gridLayout, QGridLayout)                                                          \
    ZERAK_MEMBER(colBtn17, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn1, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn2, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn3, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn4, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn18, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn5, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn6, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn7, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn8, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn19, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn9, QPushButton)                                                             \
    ZERAK_MEMBER(colBtn10, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn11, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn12, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn20, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn13, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn14, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn15, QPushButton)                                                            \
    ZERAK_MEMBER(colBtn16, QPushButton)                                                            \
    ZERAK_MEMBER(analyseBar, QFrame)                                                               \
    ZERAK_MEMBER(verticalLayout_7, QVBoxLayout)                                                    \
    ZERAK_MEMBER(btnLaser, QPushButton)                                                            \
    ZERAK_MEMBER(btnMesskopf, QPushButton)                                                         \
    ZERAK_MEMBER(btnScroll, QPushButton)                                                           \
    ZERAK_MEMBER(btnZoomIn, QPushButton)                                                           \
    ZERAK_MEMBER(btnZoomOut, QPushButton)                                                          \
    ZERAK_MEMBER(btnZoomFull, QPushButton)                                                         \
    ZERAK_MEMBER(specBar, QStackedWidget)                                                          \
    ZERAK_MEMBER(specBtns, QWidget)                                                                \
    ZERAK_MEMBER(verticalLayout_3, QVBoxLayout)                                                    \
    ZERAK_MEMBER(specChooseBtns, QFrame)                                                           \
    ZERAK_MEMBER(verticalLayout_2, QVBoxLayout)                                                    \
    ZERAK_MEMBER(btnSpec1, QPushButton)                                                            \
    ZERAK_MEMBER(btnSpec2, QPushButton)                                                            \
    ZERAK_MEMBER(btnSpec3, QPushButton)                                                            \
    ZERAK_MEMBER(btnSpec4, QPushButton)                                                            \
    ZERAK_MEMBER(btnSpec5, QPushButton)                                                            \
    ZERAK_MEMBER(specList, QWidget)                                                                \
    ZERAK_MEMBER(verticalLayout_4, QVBoxLayout)                                                    \
    ZERAK_MEMBER(scrollArea, QScrollArea)                                                          \
    ZERAK_MEMBER(specListlArea, QWidget)                                                           \
    ZERAK_MEMBER(verticalLayout_5, QVBoxLayout)                                                    \
    ZERAK_MEMBER(bottomBar, QFrame)                                                                \
    ZERAK_MEMBER(horizontalLayout, QHBoxLayout)                                                    \
    ZERAK_MEMBER(bottomBtns, QStackedWidget)                                                       \
    ZERAK_MEMBER(page_modeBtns, QWidget)                                                           \
    ZERAK_MEMBER(horizontalLayout_4, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnVersion, QPushButton)                                                          \
    ZERAK_MEMBER(btnRecal, QPushButton)                                                            \
    ZERAK_MEMBER(btnMotorEnable, QPushButton)                                                      \
    ZERAK_MEMBER(btnTeachIn, QPushButton)                                                          \
    ZERAK_MEMBER(btnPls, QPushButton)                                                              \
    ZERAK_MEMBER(detectBtns, QStackedWidget)                                                       \
    ZERAK_MEMBER(page_NetBtns, QWidget)                                                            \
    ZERAK_MEMBER(horizontalLayout_9, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnNet1, QPushButton)                                                             \
    ZERAK_MEMBER(btnNet2, QPushButton)                                                             \
    ZERAK_MEMBER(btnNet3, QPushButton)                                                             \
    ZERAK_MEMBER(btnNet4, QPushButton)                                                             \
    ZERAK_MEMBER(btnNet5, QPushButton)                                                             \
    ZERAK_MEMBER(btnNet6, QPushButton)                                                             \
    ZERAK_MEMBER(btnRefresh, QPushButton)                                                          \
    ZERAK_MEMBER(btnSelectColors, QPushButton)                                                     \
    ZERAK_MEMBER(page_PlsBtns, QWidget)                                                            \
    ZERAK_MEMBER(horizontalLayout_10, QHBoxLayout)                                                 \
    ZERAK_MEMBER(btnPlsGrp, QPushButton)                                                           \
    ZERAK_MEMBER(btnHqInc, QPushButton)                                                            \
    ZERAK_MEMBER(lblHitQuality, QLabel)                                                            \
    ZERAK_MEMBER(btnHqDec, QPushButton)                                                            \
    ZERAK_MEMBER(btnHdInc, QPushButton)                                                            \
    ZERAK_MEMBER(lblHitDiff, QLabel)                                                               \
    ZERAK_MEMBER(btnHdDec, QPushButton)                                                            \
    ZERAK_MEMBER(page_Test, QWidget)                                                               \
    ZERAK_MEMBER(horizontalLayout_8, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnVersion2, QPushButton)                                                         \
    ZERAK_MEMBER(btnZoom, QPushButton)                                                             \
    ZERAK_MEMBER(btnFreeze, QPushButton)                                                           \
    ZERAK_MEMBER(btnTestMenu, QPushButton)                                                         \
    ZERAK_MEMBER(btnGn0100, QPushButton)                                                           \
    ZERAK_MEMBER(btnGn75, QPushButton)                                                             \
    ZERAK_MEMBER(btnMoveCtrl3, QPushButton)                                                        \
    ZERAK_MEMBER(btnMotorEnable2, QPushButton)                                                     \
    ZERAK_MEMBER(btnGnUp, QPushButton)                                                             \
    ZERAK_MEMBER(btnGnDn, QPushButton)                                                             \
    ZERAK_MEMBER(btnMeasureMode, QPushButton)                                                      \
    ZERAK_MEMBER(page_recal, QWidget)                                                              \
    ZERAK_MEMBER(horizontalLayout_7, QHBoxLayout)                                                  \
    ZERAK_MEMBER(btnVersion3, QPushButton)                                                         \
    ZERAK_MEMBER(btnRecal_2, QPushButton)                                                          \
    ZERAK_MEMBER(bottomBar2, QFrame)                                                               \
    ZERAK_MEMBER(horizontalLayout_3, QHBoxLayout)                                                  \
    ZERAK_MEMBER(remotePages, QStackedWidget)                                                      \
    ZERAK_MEMBER(remoteButtonsPage, QWidget)                                                       \
    ZERAK_MEMBER(horizontalLayout_12, QHBoxLayout)                                                 \
    ZERAK_MEMBER(btnRemoteRecal, QPushButton)                                                      \
    ZERAK_MEMBER(btnRemoteNet1, QPushButton)                                                       \
    ZERAK_MEMBER(btnRemoteNet2, QPushButton)                                                       \
    ZERAK_MEMBER(btnRemoteNet3, QPushButton)                                                       \
    ZERAK_MEMBER(btnRemoteNet4, QPushButton)                                                       \
    ZERAK_MEMBER(btnRemoteNet5, QPushButton)                                                       \
    ZERAK_MEMBER(btnRemoteNet6, QPushButton)                                                       \
    ZERAK_MEMBER(remoteCalibrationPage, QWidget)                                                   \
    ZERAK_MEMBER(horizontalLayout_11, QHBoxLayout)                                                 \
    ZERAK_MEMBER(btnRecal_3, QPushButton)                                                          \
    ZERAK_MEMBER(menuBar, QMenuBar)                                                                \
    ZERAK_MEMBER(menuEdit, QMenu)                                                                  \
    ZERAK_MEMBER(menuView, QMenu)                                                                  \
    ZERAK_MEMBER(menuShow_Results, QMenu)                                                          \
    ZERAK_MEMBER(menuDisplay_Spectra_as, QMenu)                                                    \
    ZERAK_MEMBER(menuControl, QMenu)                                                               \
    ZERAK_MEMBER(menuNIR_WarmUp_Time, QMenu)                                                       \
    ZERAK_MEMBER(menuNIR_PowerOff_after, QMenu)                                                    \
    ZERAK_MEMBER(menuLaser_Pos_Blink_Frequ, QMenu)                                                 \
    ZERAK_MEMBER(menuTestmode, QMenu)                                                              \
    ZERAK_MEMBER(menuOptions, QMenu)                                                               \
    ZERAK_MEMBER(mainToolBar, QToolBar)                                                            \
    ZERAK_MEMBER(specToolBar, QToolBar)                                                            \
    ZERAK_MEMBER(deviceConfigToolBar, QToolBar)                                                    \
    ZERAK_MEMBER(connectToolBar, QToolBar)                                                         \
    ZERAK_MEMBER(measureToolBar, QToolBar)                                                         \
    ZERAK_MEMBER(mapToolBar, QToolBar)                                                             \
    ZERAK_MEMBER(measureCtlToolBar, QToolBar)                                                      \
    ZERAK_MEMBER(MeasureTemplateToolbar, QToolBar)                                                 \
    ZERAK_MEMBER(markerToolBar, QToolBar)                                                          \
    ZERAK_MEMBER(specToolBar2, QToolBar)                                                           \
    ZERAK_MEMBER(testToolBar, QToolBar)                                                            \
    ZERAK_MEMBER(actionSelect_Next_Device, QAction)                                                \
    ZERAK_MEMBER(actionSelect_Prev_Device, QAction)                                                \
    ZERAK_MEMBER(actionButtonRightPressed, QAction)                                                \
    ZERAK_MEMBER(actionButtonLeftPressed, QAction)                                                 \
    ZERAK_MEMBER(actionButtonDownPressed, QAction)                                                 \
    ZERAK_MEMBER(actionButtonUpPressed, QAction)                                                   \
    ZERAK_MEMBER(actionCreate_spectra_table, QAction)                                              \
    ZERAK_MEMBER(actionCreate_Measurement_Collection, QAction)                                     \
    ZERAK_MEMBER(actionAddPinBlue, QAction)                                                        \
    ZERAK_MEMBER(actionAddPinGreen, QAction)                                                       \
    ZERAK_MEMBER(actionAddPinRed, QAction)                                                         \
    ZERAK_MEMBER(actionClear_all_Map_Pins, QAction)                                                \
    ZERAK_MEMBER(actionGroup_Polymers, QAction)                                                    \
    ZERAK_MEMBER(actionUngroup_Polymers, QAction)                                                  \
    ZERAK_MEMBER(actionSave_current_Spektrum, QAction)                                             \
    ZERAK_MEMBER(actionSave_average_Spectrum, QAction)                                             \
    ZERAK_MEMBER(actionLoad_into_current_Spektrum, QAction)                                        \
    ZERAK_MEMBER(actionDevice_configuration, QAction)                                              \
    ZERAK_MEMBER(actionClearSpectra, QAction)                                                      \
    ZERAK_MEMBER(actionDel_Last_Copied_Spec, QAction)                                              \
    ZERAK_MEMBER(actionCopy_current_Measure_Spec, QAction)                                         \
    ZERAK_MEMBER(actionRecognize, QAction)                                                         \
    ZERAK_MEMBER(actionGet_Online_Spectrum, QAction)                                               \
    ZERAK_MEMBER(actionShow_Average_Spectrum, QAction)                                             \
    ZERAK_MEMBER(actionZoom, QAction)                                                              \
    ZERAK_MEMBER(actionShow_Pixel_Scala, QAction)                                                  \
    ZERAK_MEMBER(actionChange_TextSize, QAction)                                                   \
    ZERAK_MEMBER(actionChange_Line_Width, QAction)                                                 \
    ZERAK_MEMBER(actionHide_Results, QAction)                                                      \
    ZERAK_MEMBER(actionShow_Online_Results, QAction)                                               \
    ZERAK_MEMBER(actionShow_Selected_Spectrum_Results, QAction)                                    \
    ZERAK_MEMBER(actionDefault, QAction)                                                           \
    ZERAK_MEMBER(action1A, QAction)                                                                \
    ZERAK_MEMBER(action2A, QAction)                                                                \
    ZERAK_MEMBER(actionQuickToggleLaser, QAction)                                                  \
    ZERAK_MEMBER(actionScanOn, QAction)                                                            \
    ZERAK_MEMBER(actionEnableMotor, QAction)                                                       \
    ZERAK_MEMBER(actionToggle_Laser, QAction)                                                      \
    ZERAK_MEMBER(actionSetWarmUpTime, QAction)                                                     \
    ZERAK_MEMBER(action5_min, QAction)                                                             \
    ZERAK_MEMBER(action10_min, QAction)                                                            \
    ZERAK_MEMBER(action15_min, QAction)                                                            \
    ZERAK_MEMBER(action12_min, QAction)                                                            \
    ZERAK_MEMBER(action_cool_never, QAction)                                                       \
    ZERAK_MEMBER(action_cool_10_min, QAction)                                                      \
    ZERAK_MEMBER(action_cool_15_min, QAction)                                                      \
    ZERAK_MEMBER(action_cool_20_min, QAction)                                                      \
    ZERAK_MEMBER(action_cool_30_min, QAction)                                                      \
    ZERAK_MEMBER(actionLaserBlink_none, QAction)                                                   \
    ZERAK_MEMBER(actionLaserBlink_200, QAction)                                                    \
    ZERAK_MEMBER(actionLaserBlink_500, QAction)                                                    \
    ZERAK_MEMBER(actionLaserBlink_1000, QAction)                                                   \
    ZERAK_MEMBER(actionStart_Testmode, QAction)                                                    \
    ZERAK_MEMBER(actionZoom_Spectrum, QAction)                                                     \
    ZERAK_MEMBER(actionFreeze_Spectrum, QAction)                                                   \
    ZERAK_MEMBER(actionSet_Gain_Min_Max, QAction)                                                  \
    ZERAK_MEMBER(actionSet_Gain_50, QAction)                                                       \
    ZERAK_MEMBER(actionSet_Gain_Up, QAction)                                                       \
    ZERAK_MEMBER(actionSet_Gain_Down, QAction)                                                     \
    ZERAK_MEMBER(actionScan_Count_Up, QAction)                                                     \
    ZERAK_MEMBER(actionScan_Count_Down, QAction)                                                   \
    ZERAK_MEMBER(actionMoveToTopLeft, QAction)                                                     \
    ZERAK_MEMBER(actionMoveToBottomRight, QAction)                                                 \
    ZERAK_MEMBER(actionMoveToBottomLeft, QAction)                                                  \
    ZERAK_MEMBER(actionMoveToTopRight, QAction)                                                    \
    ZERAK_MEMBER(actionMoveToCenter, QAction)                                                      \
    ZERAK_MEMBER(actionStart_Offset_Calibration, QAction)                                          \
    ZERAK_MEMBER(actionStart_Laser_Calibration, QAction)                                           \
    ZERAK_MEMBER(actionSetOrgSpec, QAction)                                                        \
    ZERAK_MEMBER(actionApplication_settings, QAction)                                              \
    ZERAK_MEMBER(actionAnalyse_Measures_in_WQM, QAction)                                           \
    ZERAK_MEMBER(actionSoundWin, QAction)                                                          \
    ZERAK_MEMBER(actionPlay_notification_voices, QAction)                                          \
    ZERAK_MEMBER(actionDisable_SP_Sound, QAction)                                                  \
    ZERAK_MEMBER(actionSwitchNirNet, QAction)                                                      \
    ZERAK_MEMBER(actionSet_minimum_NIR_Value, QAction)                                             \
    ZERAK_MEMBER(actionSelect_logo, QAction)                                                       \
    ZERAK_MEMBER(actionUpdate_Firmware, QAction)                                                   \
    ZERAK_MEMBER(actionAbout_Vesk_Software, QAction)                                               \
    ZERAK_MEMBER(actionReset_settings, QAction)                                                    \
    ZERAK_MEMBER(actionMonitorMode, QAction)                                                       \
    ZERAK_MEMBER(actionPrint, QAction)                                                             \
    ZERAK_MEMBER(actionCapture_Screen, QAction)                                                    \
    ZERAK_MEMBER(actionDebug, QAction)                                                             \
    ZERAK_MEMBER(actionSave_Specsa, QAction)                                                       \
    ZERAK_MEMBER(actionLoad_Specs, QAction)                                                        \
    ZERAK_MEMBER(actionSend_to_Device, QAction)                                                    \
    ZERAK_MEMBER(actionUpdate_DeviceConfig, QAction)                                               \
    ZERAK_MEMBER(actionPower, QAction)                                                             \
    ZERAK_MEMBER(actionConnect_Vesk, QAction)                                                      \
    ZERAK_MEMBER(actionMeasureSettings, QAction)                                                   \
    ZERAK_MEMBER(actionCheckScanArea, QAction)                                                     \
    ZERAK_MEMBER(actionStart_Calibration, QAction)                                                 \
    ZERAK_MEMBER(actionGoHome, QAction)                                                            \
    ZERAK_MEMBER(actionRecalibrationAtHome, QAction)                                               \
    ZERAK_MEMBER(actionPrintReciept, QAction)                                                      \
    ZERAK_MEMBER(actionLoad_Measurement, QAction)                                                  \
    ZERAK_MEMBER(actionSave_Measurement, QAction)                                                  \
    ZERAK_MEMBER(actionExport_Measurement_Results, QAction)                                        \
    ZERAK_MEMBER(actionLaser, QAction)                                                             \
    ZERAK_MEMBER(actionMesskopf, QAction)                                                          \
    ZERAK_MEMBER(actionScroll, QAction)                                                            \
    ZERAK_MEMBER(actionMapMeasure, QAction)                                                        \
    ZERAK_MEMBER(actionZoomIn, QAction)                                                            \
    ZERAK_MEMBER(actionZoomOut, QAction)                                                           \
    ZERAK_MEMBER(actionZoomFull, QAction)                                                          \
    ZERAK_MEMBER(actionStop, QAction)                                                              \
    ZERAK_MEMBER(actionStart, QAction)                                                             \
    ZERAK_MEMBER(actionNext_Template, QAction)                                                     \
    ZERAK_MEMBER(actionCancel_Warmup, QAction)                                                     \
    ZERAK_MEMBER(actionRefresh, QAction)                                                           \
    ZERAK_MEMBER(actionShow_Measure_Results, QAction)                                              \
    ZERAK_MEMBER(actionShow_Result_Map, QAction)                                                   \
    ZERAK_MEMBER(actionShowLiveSpectrum, QAction)                                                  \
    ZERAK_MEMBER(actionEdit_Batch, QAction)                                                        \
    ZERAK_MEMBER(actionShow_Measurement_Statistic, QAction)                                        \
    ZERAK_MEMBER(actionAdd_Measurement_Template, QAction)                                          \
    ZERAK_MEMBER(actionRemove_Measurement_Template, QAction)                                       \
    ZERAK_MEMBER(actionRun, QAction)                                                               \
    ZERAK_MEMBER(actionClose, QAction)                                                             \
    ZERAK_MEMBER(actionLoad_spectrum, QAction)                                                     \
    ZERAK_MEMBER(actionErr, QAction)                                                               \
    ZERAK_MEMBER(actionNew_PLS, QAction)                                                           \
    ZERAK_MEMBER(actionTest_mode, QAction)                                                         \
    ZERAK_MEMBER(actionSave_Spectrum, QAction)                                                     \
    ZERAK_MEMBER(actionSelect_PLS_Samples, QAction)                                                \
    ZERAK_MEMBER(actionSet_Online_Mode, QAction)                                                   \
    ZERAK_MEMBER(actionSound_On_Off, QAction)                                                      \
    ZERAK_MEMBER(actionSettings, QAction)                                                          \
    ZERAK_MEMBER(actionDelete_PLS_Samples, QAction)                                                \
    ZERAK_MEMBER(actionSetLedRelay, QAction)                                                       \
    ZERAK_MEMBER(actionGain_Up, QAction)                                                           \
    ZERAK_MEMBER(actionGain_Dn, QAction)                                                           \
    ZERAK_MEMBER(actionStartLedTest, QAction)                                                      \
    ZERAK_MEMBER(actionLightOnOff, QAction)                                                        \
    ZERAK_MEMBER(actionSpecEditMode, QAction)                                                      \
    ZERAK_MEMBER(actionReload_Config, QAction)                                                     \
    ZERAK_MEMBER(actionMotorTest, QAction)                                                         \
    ZERAK_MEMBER(actionPrintViaPC, QAction)                                                        \
    ZERAK_MEMBER(actionButtonEnterPressed, QAction)                                                \
    ZERAK_MEMBER(actionSelectNextSpectrum, QAction)                                                \
    ZERAK_MEMBER(actionSelectPrevSpectrum, QAction)                                                \
    ZERAK_MEMBER(actionSelectedLoad, QAction)                                                      \
    ZERAK_MEMBER(actionSelectedSave, QAction)                                                      \
    ZERAK_MEMBER(actionSelectedClear, QAction)                                                     \
    ZERAK_MEMBER(actionNIR_Data, QAction)                                                          \
    ZERAK_MEMBER(actionE_xit, QAction)                                                             \
    ZERAK_MEMBER(actionImport_Spec_Mode_Spectra, QAction)                                          \
    ZERAK_MEMBER(actionDownload_specta_from_device, QAction)                                       \
    ZERAK_MEMBER(actionUpload_spectra_to_device, QAction)                                          \
    ZERAK_MEMBER(actionClear_all_spectra_on_device, QAction)                                       \
    ZERAK_MEMBER(actionStop_Laser_Calibration, QAction)                                            \
    ZERAK_MEMBER(actionSelect_Colors, QAction)                                                     \
    ZERAK_MEMBER(action7_min, QAction)                                                             \
    ZERAK_MEMBER(actionFreezeSpectrumSpecMode, QAction)

namespace {

// One entry of the member list: the pointer stored in the form, plus the member's name and class
// as the source spells them. Both texts are string literals made by the preprocessor, so they stay
// valid for the whole run and need no copy. The object belongs to the window, not to this record.
struct Member
{
    QObject *object;
    const char *name;
    const char *className;
};

// Reads the pointers at the time of the call, so the form must have been set up before. A const
// form is enough, because that makes the pointers const and not the objects they point to. The
// result keeps the order of the macro list.
std::vector<Member> Members(const Ui::MainWindow &ui)
{
// Turns one list entry into one initialiser: for btnStop it yields the pointer ui.btnStop, the
// text "btnStop" and the text "QPushButton". The trailing comma separates the entries, and a
// braced list accepts it after the last one. A name that is not a member of the form fails to
// compile here.
#define ZERAK_MEMBER(n, c) Member{ui.n, #n, #c},
    return {ZERAK_FORM_MEMBERS(ZERAK_MEMBER)};
#undef ZERAK_MEMBER
}

// The form set up on a plain window, as the main window does in its
// constructor.
struct Form
{
    // Both members exist by the time the body runs, so the window can be handed over by address.
    // The set-up hangs its objects under that window and fills the pointers in ui.
    Form() { SetUpMainForm(ui, &window); }
    // The window owns the widgets, layouts and actions, while ui just points at them. Members are
    // destroyed in reverse order, so ui goes first and the window then takes the objects with it.
    // Pointers copied out of a Form must not be used after the Form is gone.
    QMainWindow window;
    Ui::MainWindow ui;
};

// Looks a widget up by name and type anywhere below the window. A miss returns null and logs the
// wanted class and name, because the QVERIFY in the caller would report no more than a failed
// check. Callers must test the result before using it.
template<typename T>
T *Find(QWidget *window, const QString &name)
{
    // The search matches T and classes derived from it. Find<QWidget> therefore finds a QSplitter
    // or QFrame too, while Find<QPushButton> also proves that the object is a button.
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Describes a layout as a list of texts so that one comparison shows wrong order, missing items
// and wrong cells together. The layout must not be null. Items come in index order, which for a
// box layout is the order on screen and for a grid the order in which they were added.
QStringList ItemNames(QLayout *layout)
{
    QStringList names;
    // Null for box layouts, which have no cells, so their names stay without a position.
    auto *grid = qobject_cast<QGridLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // An item holds a widget, a nested layout or blank space, and the first two are asked in
        // turn. Blank space has no object name, so it gets a fixed text; a spacer slipped into the
        // form then shows up as "<spacer>" in the comparison.
        QString name = item->widget()   ? item->widget()->objectName()
                       : item->layout() ? item->layout()->objectName()
                                        : QStringLiteral("<spacer>");
        if (grid) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // Adds row and column, counted from 0: colBtn17 in the first row and second column
            // reads "colBtn17@0,1".
            name += QStringLiteral("@%1,%2").arg(row).arg(column);
            // Marks an item that covers more than one cell. The expected lists contain no such
            // mark, so a span in either direction makes the test fail even if the item starts in
            // the right cell.
            if (rowSpan != 1 || columnSpan != 1)
                name += QStringLiteral("+span");
        }
        names << name;
    }
    return names;
}

// How a button carries "class": missing, or a text (maybe empty).
QString ClassState(const QObject *o)
{
    // An unset property comes back as an invalid variant, whereas an empty text is valid. The two
    // must stay apart: btnRecal has no class at all, btnVersion has an empty one.
    const QVariant v = o->property("class");
    if (!v.isValid())
        return QStringLiteral("<none>");
    // The overload for expected values cannot return this text, so a property of another type
    // fails the comparison even if it would convert to the right string.
    if (v.userType() != QMetaType::QString)
        return QStringLiteral("<not a text>");
    // The brackets make blanks and emptiness visible: an empty class reads "[]", and the one of
    // btnTestMenu reads "[img_btn ]" with its trailing blank.
    return QLatin1Char('[') + v.toString() + QLatin1Char(']');
}

// Writes the expected side in the same notation, with an invalid variant standing for a property
// that is not set. Passing a button picks the overload above, since a pointer to a derived class
// converts to the base pointer by a standard conversion, which ranks before building a QVariant.
QString ClassState(const QVariant &expected)
{
    return expected.isValid() ? QLatin1Char('[') + expected.toString() + QLatin1Char(']')
                              : QStringLiteral("<none>");
}

// Renders the icon for one mode and state at a fixed size and in a fixed pixel format. QImage
// compares size, format and pixels, so two icons loaded separately from the same picture come out
// equal, which comparing QIcon objects could not show. An icon that yields no picture gives a null
// image.
QImage IconImage(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
{
    return icon.pixmap(QSize(32, 32), mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads the reference picture from the resources under exactly the given name, with no extension
// added. A name that does not exist ends in a null image, which equals another null image, so
// callers check for null before they compare.
QImage ResourceImage(const QString &name)
{
    return IconImage(QIcon(QStringLiteral(":/img/") + name), QIcon::Normal, QIcon::Off);
}

} // namespace

// Qt Test runs initTestCase() first and cleanupTestCase() last, and fills a _data table just
// before the slot it belongs to. The data functions may therefore read the shared form. Slots that
// alter objects or look at start pages do not use the shared form, so the order of the tests has
// no influence on the results.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void members_data();
    void members();
    void memberCounts();
    void namedObjectsAreExactlyTheMembers();
    void windowDestroysTheFormObjects();
    void window();
    void layouts_data();
    void layouts();
    void layoutSpacingAndMargins();
    void stackedPages_data();
    void stackedPages();
    void placesOutsideLayouts();
    void containers_data();
    void containers();
    void containerDetails();
    void initialPages();
    void resultTable();
    void onlyTheseStartCheckedDisabledOrHidden();
    void buttons_data();
    void buttons();
    void buttonSizes_data();
    void buttonSizes();
    void buttonsShareNoFocusAndOnlyGainRepeats();
    void buttonFontsChangeOnlyTheSize_data();
    void buttonFontsChangeOnlyTheSize();
    void spectrumSlotButtons();
    void colourGrid();
    void labels();

private:
    // Shared by the tests that merely read. It is built in initTestCase() and not with the test
    // object, and it must not be modified, since a changed widget would spoil later rows and
    // slots.
    std::unique_ptr<Form> m_form;
};

void TestMainForm::initTestCase()
{
    // This call has to come before the form is built, because the set-up gives the window and the
    // buttons their icons.
    InitZerakResources();
    m_form = std::make_unique<Form>();
}

void TestMainForm::cleanupTestCase()
{
    // Destroys the form here, while the application object still exists, and not with the test
    // object. Widgets must not outlive the application.
    m_form.reset();
}

// Makes one row per listed member, with the member's name as the row tag. A failure then names the
// object at once, and members() needs no column for the name.
void TestMainForm::members_data()
{
    QTest::addColumn<QObject *>("object");
    QTest::addColumn<QString>("className");
    for (const Member &m : Members(m_form->ui))
        QTest::newRow(m.name) << m.object << QString::fromLatin1(m.className);
}

// Proves for one member that the pointer was filled, that the object carries the member's own name
// and that its class is the listed one. The name matters beyond this test: Find() and the tables
// here reach objects through it.
void TestMainForm::members()
{
    QFETCH(QObject *, object);
    QFETCH(QString, className);
    // Stops the row before the pointer is used; a member that the set-up leaves null fails here
    // and does not crash the run.
    QVERIFY(object);
    QCOMPARE(object->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    // Asks the object itself for its class, so the answer is the real class and not the declared
    // pointer type. A base class where a derived one is listed, such as a plain QWidget for
    // spectralView, would be caught.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // Everything hangs under the window, so the window's destruction frees it.
    const QObject *up = object;
    // Climbs the parent chain until it meets the window or runs out. For btnStop this passes
    // through page_nirBtns and topBar before it reaches the window. An object without a parent
    // ends with null, which the check below reports.
    while (up && up != &m_form->window)
        up = up->parent();
    QVERIFY2(up, "not a descendant of the main window");
}

// Guards the list as a whole, where members() looks at single entries: an entry removed from the
// macro by mistake would just make one row vanish there. The expected counts add up to 346, so
// adding a widget means changing its class count, the total and perhaps the layout sum.
void TestMainForm::memberCounts()
{
    const std::map<QString, int> expected{
        {"QAction", 155},   {"QPushButton", 104},  {"QLabel", 3},          {"QWidget", 18},
        {"QFrame", 8},      {"QStackedWidget", 7}, {"QTabWidget", 1},      {"QTableWidget", 1},
        {"QSplitter", 1},   {"QScrollArea", 1},    {"QSpectrumWidget", 1}, {"QCustomPlot", 1},
        {"QVBoxLayout", 9}, {"QHBoxLayout", 12},   {"QGridLayout", 2},     {"QMenuBar", 1},
        {"QMenu", 10},      {"QToolBar", 11}};
    std::map<QString, int> counted;
    // A set drops repeated pointers. If two members pointed to the same object the list would
    // still have 346 entries, but the set would have fewer.
    QSet<QObject *> distinct;
    const std::vector<Member> members = Members(m_form->ui);
    for (const Member &m : members) {
        ++counted[QString::fromLatin1(m.object->metaObject()->className())];
        distinct.insert(m.object);
    }
    // QCOMPARE wants the same type on both sides, hence the cast of the container's unsigned size.
    QCOMPARE(int(members.size()), 346);
    QCOMPARE(distinct.size(), 346);
    QCOMPARE(counted, expected);
    // 23 layouts in all.
    QCOMPARE(counted["QVBoxLayout"] + counted["QHBoxLayout"] + counted["QGridLayout"], 23);
}

// Works in the opposite direction to members(): it starts from the real object tree and demands
// that no named object exists besides the listed ones. A widget added to the form but not to the
// macro list fails here.
void TestMainForm::namedObjectsAreExactlyTheMembers()
{
    QSet<QString> expected;
    for (const Member &m : Members(m_form->ui))
        expected.insert(QString::fromLatin1(m.name));
    // The window itself is not a member of the form but is named by the set-up, so the total is
    // 346 + 1 = 347.
    expected.insert(QStringLiteral("MainWindow"));
    const QSet<QString> frameworkNames{"ScrollLeftButton", "ScrollRightButton", "_layout"};
    QSet<QString> named;
    QStringList twice;
    const QList<QObject *> all = m_form->window.findChildren<QObject *>();
    // findChildren() returns what lies below the window and not the window itself, which is
    // therefore appended.
    for (QObject *o : all + QList<QObject *>{&m_form->window}) {
        const QString name = o->objectName();
        // The framework names some helpers of its own: "qt_..." (scroll areas),
        // the tab bar's scroll buttons and the main window's layout.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))
            || frameworkNames.contains(name))
            continue;
        // Comparing sets would hide a name used twice, since the second insert changes nothing.
        // Duplicates are collected apart and printed together, because a lookup by name could then
        // return the wrong object.
        if (named.contains(name))
            twice << name;
        named.insert(name);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
    // The size alone tells whether names are missing or extra in number; the comparison after it
    // also catches a name that was swapped for another.
    QCOMPARE(named.size(), 347);
    QCOMPARE(named, expected);
}

// Pins down the ownership: the form object is a bundle of plain pointers, and the window deletes
// what hangs below it. The test uses a window and form of its own, since it destroys both. They
// are deleted in the order opposite to the risk: form first, so nothing reads its pointers once
// the window is gone.
void TestMainForm::windowDestroysTheFormObjects()
{
    auto window = std::make_unique<QMainWindow>();
    auto ui = std::make_unique<Ui::MainWindow>();
    SetUpMainForm(*ui, window.get());
    // A QPointer turns null by itself when its object is destroyed. It can thus be asked
    // afterwards, which a plain pointer could not.
    std::vector<QPointer<QObject>> watched;
    for (const Member &m : Members(*ui))
        watched.emplace_back(m.object);
    // Makes sure there is something to watch; with an empty list the loops below would pass
    // without proving anything.
    QCOMPARE(int(watched.size()), 346);

    ui.reset(); // the form object frees nothing
    for (const QPointer<QObject> &p : watched)
        QVERIFY(!p.isNull());

    window.reset();
    // Counting the survivors reports how many objects leaked, where a check inside the loop would
    // stop at the first.
    int alive = 0;
    for (const QPointer<QObject> &p : watched)
        alive += p.isNull() ? 0 : 1;
    QCOMPARE(alive, 0);
}

// Checks the window's own values, then the naming rule with a second window. Several of these
// reach further than the window: its font is inherited by child widgets that set none, and
// buttonFontsChangeOnlyTheSize() relies on that.
void TestMainForm::window()
{
    QMainWindow &w = m_form->window;
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zerak Communication Module"));
    // The window is not shown in this test, so this is the size that the set-up asked for and not
    // one chosen by a window manager.
    QCOMPARE(w.size(), QSize(1420, 803));
    QCOMPARE(w.minimumSize(), QSize(320, 240));
    // QWIDGETSIZE_MAX is Qt's value for "no upper limit", so the window may grow freely.
    QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(w.sizePolicy(), QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    // family() returns the requested name, whether or not such a font is installed, so the check
    // does not depend on the machine.
    QCOMPARE(w.font().family(), QStringLiteral("Nimbus Sans L"));
    QCOMPARE(w.font().pointSize(), 11);
    QVERIFY(w.font().bold());
    QCOMPARE(w.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(w.centralWidget(), m_form->ui.centralWidget);
    // menuBar() creates an empty bar if the window has none. Comparing it with the form's pointer
    // therefore proves that the form's bar was really installed, where a null check would prove
    // nothing.
    QCOMPARE(w.menuBar(), m_form->ui.menuBar);
    // Must come before the picture comparison: a missing icon and a missing resource would both
    // give null images, and those are equal.
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(IconImage(w.windowIcon(), QIcon::Normal, QIcon::Off),
             ResourceImage(QStringLiteral("res/zerakwqm.ico")));

    // A window that already has a name keeps it.
    QMainWindow named;
    // The name is set before the set-up runs, which then leaves it alone. A window without a name
    // gets "MainWindow", as checked at the top.
    named.setObjectName(QStringLiteral("Other"));
    Ui::MainWindow ui;
    SetUpMainForm(ui, &named);
    QCOMPARE(named.objectName(), QStringLiteral("Other"));
}

// Lists the expected content of the 23 form layouts, that is 12 horizontal, 9 vertical and 2
// grids. The item order is part of the check. Inserting a button into a bar means adding it to its
// row here at the same place.
void TestMainForm::layouts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("horizontalLayout_6")
        << "horizontalLayout_6"
        << QStringList{"btnSpecMode",     "btnGoHome",  "btnCancel_Warmup", "btnStop",
                       "btnStart",        "btnScan",    "btnSwitchPadView", "btnShowGrafik",
                       "btnShowLiveSpec", "btnSavePad", "btnLoadPad",       "btnMode",
                       "btnMdfy",         "btnMenu",    "btnScaleNet"};
    QTest::newRow("horizontalLayout_2")
        << "horizontalLayout_2"
        << QStringList{"btnLoadSpec",     "btnSaveSpec",  "btnDetect",
                       "btnRemotePrint2", "btnScaleNet2", "btnZoom_2",
                       "btnNew",          "btnClearSpec", "btnMeasureMode_2"};
    QTest::newRow("verticalLayout_6")
        << "verticalLayout_6"
        << QStringList{"btnGoHome3", "btnCalTL", "btnCalBR", "btnCalBL", "btnCalTR", "btnCalC"};
    QTest::newRow("verticalLayout_8")
        << "verticalLayout_8"
        << QStringList{"btnSwitchLaserMesskopf", "btnGoHome2", "btnRecalHome", "btnFreeze2"};
    QTest::newRow("verticalLayout_9")
        << "verticalLayout_9"
        << QStringList{"ResultTabWidget", "resultTable", "measureGraph", "lblSummary"};
    // The cells follow a pattern: buttons 17 to 20 fill column 1 from top to bottom, and button n
    // of 1 to 16 sits in row (n-1)/4 and column 2+(n-1)%4. For n = 6 that is row 1, column 3.
    // Column 0 stays empty. The list runs row by row, which is why 17 precedes 1.
    QTest::newRow("gridLayout") << "gridLayout"
                                << QStringList{"colBtn17@0,1", "colBtn1@0,2",  "colBtn2@0,3",
                                               "colBtn3@0,4",  "colBtn4@0,5",  "colBtn18@1,1",
                                               "colBtn5@1,2",  "colBtn6@1,3",  "colBtn7@1,4",
                                               "colBtn8@1,5",  "colBtn19@2,1", "colBtn9@2,2",
                                               "colBtn10@2,3", "colBtn11@2,4", "colBtn12@2,5",
                                               "colBtn20@3,1", "colBtn13@3,2", "colBtn14@3,3",
                                               "colBtn15@3,4", "colBtn16@3,5"};
    QTest::newRow("verticalLayout_7")
        << "verticalLayout_7" << QStringList{"btnLaser",  "btnMesskopf", "btnScroll",
                                             "btnZoomIn", "btnZoomOut",  "btnZoomFull"};
    // The three items share row 1 and leave row 0 empty, with the splitter to the left of the
    // colour panel and the bar of zoom buttons.
    QTest::newRow("gridLayout_2") << "gridLayout_2"
                                  << QStringList{"splitter@1,0", "colorSelector@1,1",
                                                 "analyseBar@1,2"};
    QTest::newRow("verticalLayout_2")
        << "verticalLayout_2"
        << QStringList{"btnSpec1", "btnSpec2", "btnSpec3", "btnSpec4", "btnSpec5"};
    QTest::newRow("verticalLayout_3") << "verticalLayout_3" << QStringList{"specChooseBtns"};
    // This layout starts empty; it lies in the scroll area's content widget. The row makes sure
    // that the set-up puts nothing in it.
    QTest::newRow("verticalLayout_5") << "verticalLayout_5" << QStringList{};
    QTest::newRow("verticalLayout_4") << "verticalLayout_4" << QStringList{"scrollArea"};
    // The order across the middle of the window: two tool stacks on the left, the content, then
    // the slot column on the right.
    QTest::newRow("horizontalLayout_5")
        << "horizontalLayout_5" << QStringList{"calBar", "specToolsBar", "contentFrame", "specBar"};
    QTest::newRow("horizontalLayout_9")
        << "horizontalLayout_9"
        << QStringList{"btnNet1", "btnNet2", "btnNet3",    "btnNet4",
                       "btnNet5", "btnNet6", "btnRefresh", "btnSelectColors"};
    QTest::newRow("horizontalLayout_10")
        << "horizontalLayout_10"
        << QStringList{"btnPlsGrp", "btnHqInc",   "lblHitQuality", "btnHqDec",
                       "btnHdInc",  "lblHitDiff", "btnHdDec"};
    QTest::newRow("horizontalLayout_4")
        << "horizontalLayout_4" << QStringList{"btnVersion", "btnRecal", "btnMotorEnable",
                                               "btnTeachIn", "btnPls",   "detectBtns"};
    QTest::newRow("horizontalLayout_8")
        << "horizontalLayout_8"
        << QStringList{"btnVersion2", "btnZoom", "btnFreeze",     "btnTestMenu",
                       "btnGn0100",   "btnGn75", "btnMoveCtrl3",  "btnMotorEnable2",
                       "btnGnUp",     "btnGnDn", "btnMeasureMode"};
    QTest::newRow("horizontalLayout_7")
        << "horizontalLayout_7" << QStringList{"btnVersion3", "btnRecal_2"};
    QTest::newRow("horizontalLayout") << "horizontalLayout" << QStringList{"bottomBtns"};
    QTest::newRow("horizontalLayout_12")
        << "horizontalLayout_12"
        << QStringList{"btnRemoteRecal", "btnRemoteNet1", "btnRemoteNet2", "btnRemoteNet3",
                       "btnRemoteNet4",  "btnRemoteNet5", "btnRemoteNet6"};
    QTest::newRow("horizontalLayout_11") << "horizontalLayout_11" << QStringList{"btnRecal_3"};
    QTest::newRow("horizontalLayout_3") << "horizontalLayout_3" << QStringList{"remotePages"};
    // The top-level column, from the top bar down to the second bottom bar. These four items are
    // the children that the layouts above fill in turn.
    QTest::newRow("verticalLayout")
        << "verticalLayout" << QStringList{"topBar", "midFrame", "bottomBar", "bottomBar2"};
}

// Looks the layout up by name and compares its items with the row. The null check has to precede
// ItemNames(), which reads the layout without testing it.
void TestMainForm::layouts()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, items);
    auto *l = m_form->window.findChild<QLayout *>(layout);
    QVERIFY(l);
    QCOMPARE(ItemNames(l), items);
}

void TestMainForm::layoutSpacingAndMargins()
{
    // The form's layouts are the named ones; stacked widgets and the tool bars
    // bring unnamed layouts of their own.
    QList<QLayout *> layouts;
    // Keeps the named layouts and skips "_layout", which belongs to the main window class itself.
    // The framework's unnamed ones fall out as well, since their margins are not set by the form.
    for (QLayout *l : m_form->window.findChildren<QLayout *>())
        if (!l->objectName().isEmpty() && l->objectName() != QLatin1String("_layout"))
            layouts << l;
    // Ties the filter to memberCounts(): a wrong filter would otherwise leave the loop with too
    // few layouts and still pass.
    QCOMPARE(layouts.size(), 23);
    for (QLayout *l : layouts) {
        const QString name = l->objectName();
        // The arguments are left, top, right, bottom, so verticalLayout_9 keeps 10 pixels free
        // below the summary label and the others have no margin. The zeros must be set explicitly,
        // because a layout otherwise takes its margins from the style.
        const QMargins margins = name == QLatin1String("verticalLayout_9") ? QMargins(0, 0, 0, 10)
                                                                           : QMargins(0, 0, 0, 0);
        QVERIFY2(l->contentsMargins() == margins, qPrintable(name));
        // A grid has separate spacings for columns and rows, and its common spacing() yields -1
        // when the two differ. Asking for both makes the failing condition exact.
        if (auto *grid = qobject_cast<QGridLayout *>(l)) {
            QVERIFY2(grid->horizontalSpacing() == 0 && grid->verticalSpacing() == 0,
                     qPrintable(name));
        } else {
            QVERIFY2(l->spacing() == 0, qPrintable(name));
        }
        // Stretch factors per index exist for box layouts, so the pointer is null for the grids
        // and that check is skipped.
        auto *box = qobject_cast<QBoxLayout *>(l);
        for (int i = 0; i < l->count(); ++i) {
            // No alignment means that an item fills its cell. With stretch factors of 0 in the
            // layout as well, the space is divided by the size policies and stretches of the
            // widgets, which containers() and buttonSizes() check.
            QVERIFY2(l->itemAt(i)->alignment() == 0, qPrintable(name));
            if (box)
                QVERIFY2(box->stretch(i) == 0, qPrintable(name));
        }
    }
}

// The seven stacked widgets with their pages in index order. Code that switches pages by number
// depends on that order, so a new page belongs at the end unless such code is changed too. The
// rows say nothing about the page shown first, which initialPages() covers.
void TestMainForm::stackedPages_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QStringList>("pages");
    // The third page, page_3, is empty, as are page_2 and page_5 below; placesOutsideLayouts()
    // checks that.
    QTest::newRow("topBar") << "topBar" << QStringList{"page_nirBtns", "page_specBtns", "page_3"};
    QTest::newRow("calBar") << "calBar" << QStringList{"page", "page_2"};
    QTest::newRow("specToolsBar") << "specToolsBar" << QStringList{"page_4", "page_5"};
    QTest::newRow("specBar") << "specBar" << QStringList{"specBtns", "specList"};
    QTest::newRow("bottomBtns") << "bottomBtns"
                                << QStringList{"page_modeBtns", "page_Test", "page_recal"};
    QTest::newRow("detectBtns") << "detectBtns" << QStringList{"page_NetBtns", "page_PlsBtns"};
    QTest::newRow("remotePages") << "remotePages"
                                 << QStringList{"remoteButtonsPage", "remoteCalibrationPage"};
}

// Reads the pages by index and compares names, so a missing, extra or misplaced page shows up in a
// single message.
void TestMainForm::stackedPages()
{
    QFETCH(QString, stack);
    QFETCH(QStringList, pages);
    auto *s = Find<QStackedWidget>(&m_form->window, stack);
    QVERIFY(s);
    QStringList names;
    for (int i = 0; i < s->count(); ++i)
        names << s->widget(i)->objectName();
    QCOMPARE(names, pages);
}

// Covers what the layout tables cannot see: children of the splitter, the content of the scroll
// area and pages without a layout. Without this test a widget could have the right name and size
// but sit in the wrong container.
void TestMainForm::placesOutsideLayouts()
{
    const Ui::MainWindow &ui = m_form->ui;
    // The splitter holds the result column and the spectrum view; the view is
    // created with the splitter as parent.
    QCOMPARE(ui.splitter->count(), 2);
    // QCOMPARE needs one type on both sides, and widget() returns a QWidget pointer, so the form's
    // more specific pointers are cast up.
    QCOMPARE(ui.splitter->widget(0), static_cast<QWidget *>(ui.resultTableLayout));
    QCOMPARE(ui.splitter->widget(1), static_cast<QWidget *>(ui.spectralView));
    QCOMPARE(ui.spectralView->parentWidget(), static_cast<QWidget *>(ui.splitter));
    // Its parent is resultTableLayout, which is a QFrame in spite of its name.
    QCOMPARE(ui.measureGraph->parentWidget(), static_cast<QWidget *>(ui.resultTableLayout));
    // The slot list scrolls.
    QCOMPARE(ui.scrollArea->widget(), ui.specListlArea);
    // The layout is installed on the content widget and has no items yet, so widgets added to it
    // later appear inside the scrolling area.
    QCOMPARE(ui.specListlArea->layout(), static_cast<QLayout *>(ui.verticalLayout_5));
    QCOMPARE(ui.verticalLayout_5->count(), 0);
    // Empty pages have no layout.
    for (QWidget *page : {ui.page_3, ui.page_2, ui.page_5})
        QVERIFY2(!page->layout() && page->children().isEmpty(), qPrintable(page->objectName()));
    QCOMPARE(ui.centralWidget->layout(), static_cast<QLayout *>(ui.verticalLayout));
}

// The seven columns must match the names and types that VerifySizes() fetches, and the row tag is
// the widget's name. Policies are stored as int, which the test table can hold without a
// registered type for the enum.
void TestMainForm::containers_data()
{
    QTest::addColumn<int>("hPolicy");
    QTest::addColumn<int>("vPolicy");
    QTest::addColumn<int>("hStretch");
    QTest::addColumn<int>("vStretch");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("base");

    using P = QSizePolicy;
    const int M = QWIDGETSIZE_MAX;
    // The minimum and maximum height are both 67, so the bar keeps that height while its width
    // stays free. The base size counts when a size increment is in use, so it does not change the
    // 67.
    QTest::newRow("topBar") << int(P::Preferred) << int(P::Fixed) << 0 << 0 << QSize(0, 67)
                            << QSize(M, 67) << QSize(0, 40);
    QTest::newRow("midFrame") << int(P::Expanding) << int(P::Expanding) << 0 << 0 << QSize(0, 0)
                              << QSize(M, M) << QSize(0, 0);
    QTest::newRow("calBar") << int(P::Preferred) << int(P::Preferred) << 0 << 0 << QSize(80, 0)
                            << QSize(M, M) << QSize(0, 0);
    QTest::newRow("specToolsBar") << int(P::Preferred) << int(P::Preferred) << 0 << 0
                                  << QSize(90, 0) << QSize(M, M) << QSize(0, 0);
    // Stretch 1 against 0 for calBar, specToolsBar and specBar in the same row: when the window
    // grows, the extra width goes to the content.
    QTest::newRow("contentFrame") << int(P::Expanding) << int(P::Expanding) << 1 << 1 << QSize(0, 0)
                                  << QSize(M, M) << QSize(0, 0);
    // The splitter keeps the framework's policy.
    QTest::newRow("splitter") << int(P::Expanding) << int(P::Preferred) << 0 << 0 << QSize(500, 0)
                              << QSize(M, M) << QSize(0, 0);
    // A vertical stretch of 2 against 0 for resultTable and lblSummary gives the tabs the spare
    // height of the result column.
    QTest::newRow("ResultTabWidget") << int(P::MinimumExpanding) << int(P::MinimumExpanding) << 0
                                     << 2 << QSize(0, 0) << QSize(M, M) << QSize(0, 0);
    QTest::newRow("resultTable") << int(P::Expanding) << int(P::Expanding) << 0 << 0
                                 << QSize(398, 0) << QSize(M, M) << QSize(0, 0);
    QTest::newRow("lblSummary") << int(P::Preferred) << int(P::Preferred) << 0 << 0 << QSize(0, 0)
                                << QSize(M, M) << QSize(0, 0);
    QTest::newRow("spectralView") << int(P::Expanding) << int(P::Expanding) << 1 << 1 << QSize(0, 0)
                                  << QSize(M, M) << QSize(0, 0);
    QTest::newRow("colorSelector") << int(P::MinimumExpanding) << int(P::MinimumExpanding) << 0 << 0
                                   << QSize(300, 0) << QSize(M, M) << QSize(0, 0);
    // Minimum and maximum width are both 230, which fixes the slot column in spite of the smaller
    // minimum of 40 for specBtns inside it.
    QTest::newRow("specBar") << int(P::Minimum) << int(P::Expanding) << 0 << 0 << QSize(230, 0)
                             << QSize(230, M) << QSize(40, 0);
    QTest::newRow("specBtns") << int(P::Minimum) << int(P::MinimumExpanding) << 0 << 0
                              << QSize(40, 0) << QSize(M, M) << QSize(0, 0);
    QTest::newRow("specChooseBtns") << int(P::Minimum) << int(P::Expanding) << 0 << 0
                                    << QSize(40, 0) << QSize(M, M) << QSize(40, 0);
    QTest::newRow("specList") << int(P::Preferred) << int(P::Preferred) << 0 << 0 << QSize(170, 0)
                              << QSize(M, M) << QSize(0, 0);
    // Held at a height of 67 like the top bar, here by equal limits and not by the policy, which
    // is Expanding.
    QTest::newRow("bottomBar") << int(P::Preferred) << int(P::Expanding) << 0 << 0 << QSize(0, 67)
                               << QSize(M, 67) << QSize(0, 50);
    QTest::newRow("bottomBtns") << int(P::Expanding) << int(P::Expanding) << 0 << 0 << QSize(0, 0)
                                << QSize(M, M) << QSize(0, 0);
    // Stretch 7 competes in horizontalLayout_4 with four buttons of stretch 1 and with btnVersion,
    // whose width policy is fixed. The detector buttons so get about 7 of 11 parts of the spare
    // width.
    QTest::newRow("detectBtns") << int(P::Preferred) << int(P::Preferred) << 7 << 0 << QSize(0, 0)
                                << QSize(M, M) << QSize(0, 0);
    QTest::newRow("page_NetBtns") << int(P::Preferred) << int(P::Preferred) << 0 << 0
                                  << QSize(150, 0) << QSize(M, M) << QSize(0, 0);
    // At most 40 high, the same limit that the remote buttons have in buttonSizes_data(). Raising
    // one without the other would leave the buttons cut or the bar partly empty.
    QTest::newRow("bottomBar2") << int(P::Expanding) << int(P::Expanding) << 0 << 0 << QSize(0, 0)
                                << QSize(M, 40) << QSize(0, 0);
    QTest::newRow("specListlArea") << int(P::Preferred) << int(P::Preferred) << 0 << 0
                                   << QSize(0, 0) << QSize(M, M) << QSize(0, 0);
}

// The size policy and sizes of the widget named by the current data row,
// against the row's columns.
void VerifySizes(QWidget *w)
{
    // QFETCH reads from the current row by column name, so it works in a helper as well as in a
    // slot. Both containers_data() and buttonSizes_data() must keep these seven columns with these
    // types; a missing column aborts the test.
    QFETCH(int, hPolicy);
    QFETCH(int, vPolicy);
    QFETCH(int, hStretch);
    QFETCH(int, vStretch);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QSize, base);
    // A failed check returns from this helper and not from the slot that called it. The two
    // callers do nothing after the call, so nothing runs on with a null widget; a new caller has
    // to respect that.
    QVERIFY(w);
    const QSizePolicy p = w->sizePolicy();
    QCOMPARE(int(p.horizontalPolicy()), hPolicy);
    QCOMPARE(int(p.verticalPolicy()), vPolicy);
    QCOMPARE(p.horizontalStretch(), hStretch);
    QCOMPARE(p.verticalStretch(), vStretch);
    QCOMPARE(w->minimumSize(), minimum);
    QCOMPARE(w->maximumSize(), maximum);
    QCOMPARE(w->baseSize(), base);
}

// Asks for any QWidget, because the rows mix stacks, frames, pages and a splitter.
void TestMainForm::containers()
{
    VerifySizes(Find<QWidget>(&m_form->window, QString::fromLatin1(QTest::currentDataTag())));
}

// Settings of single containers that fit no common table: colours, frames, splitter behaviour,
// fonts and scroll bars. They are read from the shared form and nothing is changed.
void TestMainForm::containerDetails()
{
    const Ui::MainWindow &ui = m_form->ui;
    // midFrame: white base and grey window while active or inactive, all grey
    // when disabled.
    const QPalette pal = ui.midFrame->palette();
    const QColor white(255, 255, 255), grey(107, 107, 107);
    // Active and inactive are compared with the same two colours, so the frame does not change its
    // look when the window loses the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(pal.color(g, QPalette::Base), white);
        QCOMPARE(pal.color(g, QPalette::Window), grey);
    }
    // Disabled is the group in which even the base turns grey, so a palette set for all groups at
    // once would fail here.
    QCOMPARE(pal.color(QPalette::Disabled, QPalette::Base), grey);
    QCOMPARE(pal.color(QPalette::Disabled, QPalette::Window), grey);
    QCOMPARE(ui.midFrame->frameShape(), QFrame::NoFrame);
    QCOMPARE(ui.midFrame->frameShadow(), QFrame::Plain);
    QCOMPARE(ui.midFrame->lineWidth(), 0);

    QCOMPARE(ui.contentFrame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(ui.contentFrame->frameShadow(), QFrame::Raised);
    QCOMPARE(ui.analyseBar->frameShape(), QFrame::StyledPanel);
    QCOMPARE(ui.analyseBar->frameShadow(), QFrame::Raised);
    QCOMPARE(ui.resultTableLayout->frameShape(), QFrame::NoFrame);
    QCOMPARE(ui.resultTableLayout->lineWidth(), 0);
    // Four frames that must be invisible as frames. The combined condition reports the object
    // name, since the loop would otherwise not tell which frame failed.
    for (QFrame *f : {ui.colorSelector, ui.specChooseBtns, ui.bottomBar, ui.bottomBar2}) {
        QVERIFY2(f->frameShape() == QFrame::NoFrame && f->frameShadow() == QFrame::Plain,
                 qPrintable(f->objectName()));
    }
    QCOMPARE(ui.specChooseBtns->lineWidth(), 0);
    QCOMPARE(ui.bottomBar2->lineWidth(), 0);

    QCOMPARE(ui.splitter->orientation(), Qt::Horizontal);
    // Neither the result column nor the spectrum view can be dragged down to zero width, so
    // neither disappears by accident.
    QVERIFY(!ui.splitter->childrenCollapsible());

    QCOMPARE(ui.spectralView->font().family(), QStringLiteral("Lucida Console"));
    // The window's font is bold and would be inherited, so the normal weight has to be set on the
    // view itself. The cast lets the enum be compared with the number returned by weight().
    QCOMPARE(ui.spectralView->font().weight(), int(QFont::Normal));
    // With this policy a right click emits a signal and does not open a menu by itself; some code
    // has to connect to it to show one.
    QCOMPARE(ui.spectralView->contextMenuPolicy(), Qt::CustomContextMenu);

    QCOMPARE(ui.scrollArea->focusPolicy(), Qt::NoFocus);
    QCOMPARE(ui.scrollArea->frameShape(), QFrame::NoFrame);
    // The bar is shown from the start, so the width left for the content does not jump once the
    // list grows longer than the view.
    QCOMPARE(ui.scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ui.scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The resizable scroll area sizes its content at once, so the form's
    // initial geometry of it cannot be seen afterwards.
    QVERIFY(ui.scrollArea->widgetResizable());
}

// Checks which page is in front right after the set-up. QCOMPARE on the page pointers and not on
// indexes keeps the test meaningful if pages are reordered.
void TestMainForm::initialPages()
{
    Form f; // fresh: nothing has looked at the pages yet
    const Ui::MainWindow &ui = f.ui;
    QCOMPARE(ui.topBar->currentWidget(), ui.page_nirBtns);
    QCOMPARE(ui.calBar->currentWidget(), ui.page);
    QCOMPARE(ui.specToolsBar->currentWidget(), ui.page_4);
    QCOMPARE(ui.specBar->currentWidget(), ui.specBtns);
    QCOMPARE(ui.bottomBtns->currentWidget(), ui.page_modeBtns);
    QCOMPARE(ui.detectBtns->currentWidget(), ui.page_NetBtns);
    // The exception among the stacks: the other six start on their first page, this one on its
    // second. The index check below repeats it as a number.
    QCOMPARE(ui.remotePages->currentWidget(), ui.remoteCalibrationPage);
    QCOMPARE(ui.remotePages->currentIndex(), 1);
    // Tabs are not part of the form. An empty tab widget has no current tab and reports -1, so
    // code must add a tab before it uses the index.
    QCOMPARE(ui.ResultTabWidget->count(), 0);
    QCOMPARE(ui.ResultTabWidget->currentIndex(), -1);
}

// Start state of the results table, taken from a form of its own: four columns, no rows, and a
// look and behaviour set in the form, not in the code that fills the table.
void TestMainForm::resultTable()
{
    Form f;
    QTableWidget *t = f.ui.resultTable;
    QCOMPARE(t->columnCount(), 4);
    QCOMPARE(t->rowCount(), 0);
    // A null header item means that no title was set for the column. The titles could not be seen
    // anyway, as both headers are hidden.
    for (int c = 0; c < 4; ++c)
        QVERIFY(!t->horizontalHeaderItem(c));
    // isHidden() tells whether the header was hidden on purpose. isVisible() would be false for
    // every widget of a window that is not shown and so prove nothing.
    QVERIFY(t->horizontalHeader()->isHidden());
    QVERIFY(t->verticalHeader()->isHidden());
    QVERIFY(!t->horizontalHeader()->stretchLastSection());
    QCOMPARE(t->font().pointSize(), 22);
    QCOMPARE(t->focusPolicy(), Qt::NoFocus);
    QCOMPARE(t->frameShape(), QFrame::NoFrame);
    QCOMPARE(t->lineWidth(), 0);
    QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Users cannot edit cells, but they can select whole rows, and several at once through the
    // extended mode set below.
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(t->showGrid());
    QCOMPARE(t->gridStyle(), Qt::SolidLine);
    // With sorting on, a row can move as soon as the cell in the sort column is set. Code that
    // fills the table cell by cell has to switch sorting off meanwhile, or later cells land in
    // another row.
    QVERIFY(t->isSortingEnabled());
    QVERIFY(!t->isCornerButtonEnabled());
    QVERIFY(!t->alternatingRowColors());
}

// Lists the exceptions from the normal start state, which is unchecked, enabled and visible. An
// action or button that changes its start state by accident appears in the lists, and one that
// loses its special state is missed in them. Needs its own form because it makes hidden actions
// visible.
void TestMainForm::onlyTheseStartCheckedDisabledOrHidden()
{
    Form f;
    QStringList checked, disabled, hidden;
    const QList<QAction *> actions =
        f.window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    // The search is limited to direct children of the window, where the form's 155 actions live.
    // Actions that menus and tool bars create for themselves hang below those widgets and would
    // spoil the count.
    QCOMPARE(actions.size(), 155);
    for (QAction *a : actions) {
        if (a->isChecked())
            checked << a->objectName();
        // A hidden action also reports itself disabled until it is shown.
        if (!a->isVisible()) {
            // The name is noted first, then the action is shown so that isEnabled() returns its
            // own setting. Without this step actionNext_Template would also land in the list of
            // disabled actions.
            hidden << a->objectName();
            a->setVisible(true);
        }
        if (!a->isEnabled())
            disabled << a->objectName();
    }
    checked.sort();
    // Sorted, so the result does not depend on the order in which the actions were created. The
    // extra parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE(checked, (QStringList{"actionAnalyse_Measures_in_WQM", "actionDefault",
                                   "actionSetWarmUpTime"}));
    QCOMPARE(disabled, QStringList{"actionCancel_Warmup"});
    QCOMPARE(hidden, QStringList{"actionNext_Template"});

    QStringList checkedButtons;
    // Searches the whole tree, since buttons sit deep inside pages and frames; 104 is the count
    // also expected in memberCounts().
    const QList<QPushButton *> buttons = f.window.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 104);
    for (QPushButton *b : buttons) {
        // A widget counts as disabled when one of its containers is, so this also shows that no
        // bar or page around a button starts disabled.
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        if (b->isChecked())
            checkedButtons << b->objectName();
    }
    checkedButtons.sort();
    // The same two buttons have checked set to true in buttons_data(). A third one needs an entry
    // in both places.
    QCOMPARE(checkedButtons, (QStringList{"btnShowGrafik", "btnShowLiveSpec"}));
}

// One row per push button, tagged with its name, in the order of the bars from top to bottom. An
// empty text means: no caption, no shortcut, no image or no detector, depending on the column. The
// size settings are kept apart in buttonSizes_data().
void TestMainForm::buttons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    // A variant and not a text, because three cases must be told apart: a class with words, an
    // empty class and no class property. QVariant(QString("")) stands for the second and
    // QVariant() for the third.
    QTest::addColumn<QVariant>("styleClass");
    QTest::addColumn<QString>("iconOff");
    QTest::addColumn<QString>("iconOn");
    QTest::addColumn<QString>("detector");
    // Read across: no caption, shortcut S, neither checkable nor checked, class img_btn, the
    // picture "spectra" in both states and no DETECTOR property.
    QTest::newRow("btnSpecMode") << ""
                                 << "S" << false << false << QVariant(QString("img_btn"))
                                 << "spectra"
                                 << ""
                                 << "";
    QTest::newRow("btnGoHome") << ""
                               << "" << false << false << QVariant(QString("img_btn")) << "gohome"
                               << ""
                               << "";
    QTest::newRow("btnCancel_Warmup")
        << ""
        << "" << false << false << QVariant(QString("img_btn")) << "cancelwarmup"
        << ""
        << "";
    QTest::newRow("btnStop") << ""
                             << "" << false << false << QVariant(QString("img_btn")) << "stop"
                             << ""
                             << "";
    // A checkable button with two pictures: "play" while up and "pause" while checked. The picture
    // follows the state by itself, so code has to keep the state right and need not swap icons.
    QTest::newRow("btnStart") << ""
                              << "" << true << false << QVariant(QString("img_btn")) << "play"
                              << "pause"
                              << "";
    QTest::newRow("btnScan") << ""
                             << "" << false << false << QVariant(QString("img_btn"))
                             << "printreciept"
                             << ""
                             << "";
    // Checkable, but with an empty second picture: buttons() then expects "view_table" in the
    // checked state too, so the picture alone does not show whether it is on.
    QTest::newRow("btnSwitchPadView")
        << ""
        << "" << true << false << QVariant(QString("img_btn")) << "view_table"
        << ""
        << "";
    // Starts checked, as does btnShowLiveSpec in the next row. Code that reads the state at
    // start-up sees true before any click.
    QTest::newRow("btnShowGrafik")
        << ""
        << "" << true << true << QVariant(QString("img_btn")) << "view_pad"
        << ""
        << "";
    QTest::newRow("btnShowLiveSpec")
        << ""
        << "" << true << true << QVariant(QString("img_btn")) << "spec_live"
        << ""
        << "";
    QTest::newRow("btnSavePad") << ""
                                << "" << false << false << QVariant(QString("img_btn")) << "save"
                                << ""
                                << "";
    QTest::newRow("btnLoadPad") << ""
                                << "" << false << false << QVariant(QString("img_btn")) << "open"
                                << ""
                                << "";
    // The shortcut C is also that of btnNet2 and btnRemoteNet2 further down. A change of one key
    // should be checked against the whole table.
    QTest::newRow("btnMode") << ""
                             << "C" << true << false << QVariant(QString("img_btn")) << "circular"
                             << "single"
                             << "";
    QTest::newRow("btnMdfy") << ""
                             << "M" << true << false << QVariant(QString("img_btn")) << "filter"
                             << "filtera"
                             << "";
    QTest::newRow("btnMenu") << ""
                             << "F9" << false << false << QVariant(QString("img_btn")) << "settings"
                             << ""
                             << "";
    // Swaps "spec_nir" for "spec_measure" when checked. btnScaleNet2 on the other page of the top
    // bar uses the same pair but has no shortcut.
    QTest::newRow("btnScaleNet") << ""
                                 << "N" << true << false << QVariant(QString("img_btn"))
                                 << "spec_nir"
                                 << "spec_measure"
                                 << "";
    // The class is hotcheck alone here, while neighbours such as btnDetect have img_btn. Style
    // rules that match on the class property treat the two groups differently.
    QTest::newRow("btnLoadSpec") << ""
                                 << "" << true << false << QVariant(QString("hotcheck")) << "open"
                                 << ""
                                 << "";
    QTest::newRow("btnSaveSpec") << ""
                                 << "" << true << false << QVariant(QString("hotcheck")) << "save"
                                 << ""
                                 << "";
    QTest::newRow("btnDetect") << ""
                               << "" << true << false << QVariant(QString("img_btn")) << "detect"
                               << ""
                               << "";
    QTest::newRow("btnRemotePrint2")
        << ""
        << "" << false << false << QVariant(QString("hotcheck")) << "printer"
        << ""
        << "";
    QTest::newRow("btnScaleNet2") << ""
                                  << "" << true << false << QVariant(QString("img_btn"))
                                  << "spec_nir"
                                  << "spec_measure"
                                  << "";
    QTest::newRow("btnZoom_2") << ""
                               << "" << true << false << QVariant(QString("hotcheck")) << "zoom"
                               << ""
                               << "";
    QTest::newRow("btnNew") << ""
                            << "" << true << false << QVariant(QString("hotcheck")) << "newspec"
                            << ""
                            << "";
    QTest::newRow("btnClearSpec") << ""
                                  << "" << false << false << QVariant(QString("img_btn")) << "clear"
                                  << ""
                                  << "";
    QTest::newRow("btnMeasureMode_2")
        << ""
        << "" << false << false << QVariant(QString("img_btn")) << "back"
        << ""
        << "";
    // Two class words in one text, separated by a blank. They are compared as a whole, so the same
    // words in another order would fail.
    QTest::newRow("btnGoHome3") << ""
                                << "" << false << false << QVariant(QString("img_btn hotcheck"))
                                << "gohome"
                                << ""
                                << "";
    // The five calibration buttons differ in their picture alone; the rest of the row is the same
    // for TL, BR, BL, TR and C.
    QTest::newRow("btnCalTL") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "cal_tl"
                              << ""
                              << "";
    QTest::newRow("btnCalBR") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "cal_br"
                              << ""
                              << "";
    QTest::newRow("btnCalBL") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "cal_bl"
                              << ""
                              << "";
    QTest::newRow("btnCalTR") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "cal_tr"
                              << ""
                              << "";
    QTest::newRow("btnCalC") << ""
                             << "" << false << false << QVariant(QString("img_btn")) << "cal_c"
                             << ""
                             << "";
    // One button for two states, "laser" and "messkopf". The analysis bar has the same two
    // pictures on separate buttons, btnLaser and btnMesskopf.
    QTest::newRow("btnSwitchLaserMesskopf")
        << ""
        << "" << true << false << QVariant(QString("img_btn hotcheck")) << "laser"
        << "messkopf"
        << "";
    QTest::newRow("btnGoHome2") << ""
                                << "" << false << false << QVariant(QString("img_btn hotcheck"))
                                << "gohome"
                                << ""
                                << "";
    QTest::newRow("btnRecalHome") << ""
                                  << "" << true << false << QVariant(QString("img_btn hotcheck"))
                                  << "recal_home"
                                  << ""
                                  << "";
    QTest::newRow("btnFreeze2") << ""
                                << "" << true << false << QVariant(QString("img_btn hotcheck"))
                                << "freeze"
                                << ""
                                << "";
    // First of the 20 colour buttons, whose rows differ in the name alone: checkable, "dummy"
    // while up and "check_active" while checked, with an empty class. The rows follow the item
    // order of gridLayout, so 17 comes before 1.
    QTest::newRow("colBtn17") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn1") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn2") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn3") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn4") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn18") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn5") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn6") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn7") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn8") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn19") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn9") << ""
                             << "" << true << false << QVariant(QString("")) << "dummy"
                             << "check_active"
                             << "";
    QTest::newRow("colBtn10") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn11") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn12") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    // Starts the last row of the grid, with 13 to 16 after it. A new colour button needs a row
    // here, a cell in layouts_data() and a higher limit in the loops over 20.
    QTest::newRow("colBtn20") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn13") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn14") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn15") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    QTest::newRow("colBtn16") << ""
                              << "" << true << false << QVariant(QString("")) << "dummy"
                              << "check_active"
                              << "";
    // Here "laser" serves both states, since a checked btnLaser and a checked btnMesskopf are two
    // different buttons.
    QTest::newRow("btnLaser") << ""
                              << "" << true << false << QVariant(QString("img_btn hotcheck"))
                              << "laser"
                              << ""
                              << "";
    QTest::newRow("btnMesskopf") << ""
                                 << "" << true << false << QVariant(QString("img_btn hotcheck"))
                                 << "messkopf"
                                 << ""
                                 << "";
    QTest::newRow("btnScroll") << ""
                               << "" << true << false << QVariant(QString("img_btn hotcheck"))
                               << "move"
                               << ""
                               << "";
    QTest::newRow("btnZoomIn") << ""
                               << "" << true << false << QVariant(QString("img_btn hotcheck"))
                               << "zoomin"
                               << ""
                               << "";
    // Not checkable, as is btnZoomFull, in contrast to btnZoomIn and the three before it.
    QTest::newRow("btnZoomOut") << ""
                                << "" << false << false << QVariant(QString("img_btn hotcheck"))
                                << "zoomout"
                                << ""
                                << "";
    QTest::newRow("btnZoomFull") << ""
                                 << "" << false << false << QVariant(QString("img_btn hotcheck"))
                                 << "zoomfull"
                                 << ""
                                 << "";
    // The slot buttons show a number and no picture, and each has its own class for the colour.
    // Their remaining properties are checked in spectrumSlotButtons().
    QTest::newRow("btnSpec1") << "1"
                              << "" << true << false << QVariant(QString("btnblue")) << ""
                              << ""
                              << "";
    QTest::newRow("btnSpec2") << "2"
                              << "" << true << false << QVariant(QString("btnred")) << ""
                              << ""
                              << "";
    QTest::newRow("btnSpec3") << "3"
                              << "" << true << false << QVariant(QString("btnorange")) << ""
                              << ""
                              << "";
    QTest::newRow("btnSpec4") << "4"
                              << "" << true << false << QVariant(QString("btngreen")) << ""
                              << ""
                              << "";
    QTest::newRow("btnSpec5") << "5"
                              << "" << true << false << QVariant(QString("btnmagenta")) << ""
                              << ""
                              << "";
    // Caption "v" with an empty class, the same as btnVersion2 and btnVersion3 on the other two
    // pages of bottomBtns.
    QTest::newRow("btnVersion") << "v"
                                << "" << false << false << QVariant(QString("")) << ""
                                << ""
                                << "";
    // No class property at all, so a style rule that matches a class value does not apply. That
    // differs from the empty class one row above.
    QTest::newRow("btnRecal") << ""
                              << "" << false << false << QVariant() << "recal"
                              << ""
                              << "";
    // Same pictures and states as btnMotorEnable2 on the test page. They are two separate buttons,
    // so their checked states are separate too.
    QTest::newRow("btnMotorEnable")
        << ""
        << "" << true << false << QVariant(QString("img_btn")) << "engine_off"
        << "engine_on"
        << "";
    QTest::newRow("btnTeachIn") << ""
                                << "F11" << false << false << QVariant(QString("img_btn"))
                                << "talar"
                                << ""
                                << "";
    QTest::newRow("btnPls") << ""
                            << "" << true << false << QVariant(QString("img_btn")) << "pls"
                            << "calcnet"
                            << "";
    // The six detector buttons start with the caption "---" and carry a DETECTOR text that stays
    // fixed while the caption can change. Letter and text belong together: A with All, C with
    // clrT, and so on.
    QTest::newRow("btnNet1") << "---"
                             << "A" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "All";
    QTest::newRow("btnNet2") << "---"
                             << "C" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "clrT";
    QTest::newRow("btnNet3") << "---"
                             << "D" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "DSD";
    QTest::newRow("btnNet4") << "---"
                             << "G" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "gryT";
    QTest::newRow("btnNet5") << "---"
                             << "F" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "Foil";
    QTest::newRow("btnNet6") << "---"
                             << "E" << true << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "Txtl";
    QTest::newRow("btnRefresh") << ""
                                << "" << false << false << QVariant(QString("img_btn")) << "refresh"
                                << ""
                                << "";
    QTest::newRow("btnSelectColors")
        << ""
        << "" << true << false << QVariant(QString("img_btn")) << "col_select"
        << ""
        << "";
    QTest::newRow("btnPlsGrp") << ""
                               << "" << false << false << QVariant(QString("img_btn")) << "selgrp"
                               << ""
                               << "";
    QTest::newRow("btnHqInc") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "btnadd"
                              << ""
                              << "";
    QTest::newRow("btnHqDec") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "btnremove"
                              << ""
                              << "";
    QTest::newRow("btnHdInc") << ""
                              << "" << false << false << QVariant(QString("img_btn")) << "btnadd2"
                              << ""
                              << "";
    QTest::newRow("btnHdDec") << ""
                              << "" << false << false << QVariant(QString("img_btn"))
                              << "btnremove2"
                              << ""
                              << "";
    // Belongs to page_Test, whose buttons follow from here to btnMeasureMode.
    QTest::newRow("btnVersion2") << "v"
                                 << "" << false << false << QVariant(QString("")) << ""
                                 << ""
                                 << "";
    // The class words stand in the order "hotcheck img_btn" here and in the next row, the reverse
    // of the buttons above. The comparison is exact, so the order in the table has to match the
    // form.
    QTest::newRow("btnZoom") << ""
                             << "F1" << true << false << QVariant(QString("hotcheck img_btn"))
                             << "zoom"
                             << ""
                             << "";
    QTest::newRow("btnFreeze") << ""
                               << "F1" << true << false << QVariant(QString("hotcheck img_btn"))
                               << "freeze"
                               << ""
                               << "";
    // The blank at the end of the class is part of the value. Removing it here alone would make
    // the row fail.
    QTest::newRow("btnTestMenu") << ""
                                 << "" << false << false << QVariant(QString("img_btn "))
                                 << "settings"
                                 << ""
                                 << "";
    // The newline breaks the caption into two lines. The test buttons with a caption have no
    // picture, and those with a picture have no caption.
    QTest::newRow("btnGn0100") << "Min/\nMax"
                               << "" << false << false << QVariant(QString("detectorbtn")) << ""
                               << ""
                               << "";
    QTest::newRow("btnGn75") << "Gain\n50"
                             << "" << false << false << QVariant(QString("detectorbtn")) << ""
                             << ""
                             << "";
    QTest::newRow("btnMoveCtrl3") << ""
                                  << "" << true << false << QVariant(QString("img_btn")) << "move"
                                  << "move_on"
                                  << "";
    QTest::newRow("btnMotorEnable2")
        << ""
        << "" << true << false << QVariant(QString("img_btn")) << "engine_off"
        << "engine_on"
        << "";
    // Two class words, one for the colour and one for the shape of the detector buttons. This
    // button and btnGnDn are the ones that repeat while held down.
    QTest::newRow("btnGnUp") << "Gain\nUp"
                             << "" << false << false << QVariant(QString("btnblue detectorbtn"))
                             << ""
                             << ""
                             << "";
    QTest::newRow("btnGnDn") << "Gain\nDwn"
                             << "" << false << false << QVariant(QString("btnblue detectorbtn"))
                             << ""
                             << ""
                             << "";
    QTest::newRow("btnMeasureMode")
        << ""
        << "" << false << false << QVariant(QString("img_btn")) << "back"
        << ""
        << "";
    QTest::newRow("btnVersion3") << "v"
                                 << "" << false << false << QVariant(QString("")) << ""
                                 << ""
                                 << "";
    // Shows "cancel" where btnRecal shows "recal". It shares that picture with btnRecal_3 on the
    // remote calibration page.
    QTest::newRow("btnRecal_2") << ""
                                << "" << false << false << QVariant() << "cancel"
                                << ""
                                << "";
    QTest::newRow("btnRemoteRecal") << ""
                                    << "R" << false << false << QVariant() << "recal"
                                    << ""
                                    << "";
    // The remote buttons mirror btnNet1 to btnNet6 in caption, shortcut and DETECTOR text but have
    // no class property. A change to one set normally belongs in the other as well.
    QTest::newRow("btnRemoteNet1") << "---"
                                   << "A" << true << false << QVariant() << ""
                                   << ""
                                   << "All";
    QTest::newRow("btnRemoteNet2") << "---"
                                   << "C" << true << false << QVariant() << ""
                                   << ""
                                   << "clrT";
    QTest::newRow("btnRemoteNet3") << "---"
                                   << "D" << true << false << QVariant() << ""
                                   << ""
                                   << "DSD";
    QTest::newRow("btnRemoteNet4") << "---"
                                   << "G" << true << false << QVariant() << ""
                                   << ""
                                   << "gryT";
    QTest::newRow("btnRemoteNet5") << "---"
                                   << "F" << true << false << QVariant() << ""
                                   << ""
                                   << "Foil";
    QTest::newRow("btnRemoteNet6") << "---"
                                   << "E" << true << false << QVariant() << ""
                                   << ""
                                   << "Txtl";
    QTest::newRow("btnRecal_3") << ""
                                << "" << false << false << QVariant() << "cancel"
                                << ""
                                << "";
}

// Compares one button with its row. The row tag is the object name, so the lookup also proves that
// the table names a real button.
void TestMainForm::buttons()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(QVariant, styleClass);
    QFETCH(QString, iconOff);
    QFETCH(QString, iconOn);
    QFETCH(QString, detector);
    auto *b = Find<QPushButton>(&m_form->window, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(b);
    QCOMPARE(b->text(), text);
    // An empty key text makes an empty sequence, which equals the state without a shortcut.
    // Setting a button's text replaces its shortcut, so the set-up must assign the key after the
    // caption; btnNet1, with "---" and A, would show a wrong order.
    QCOMPARE(b->shortcut(), QKeySequence(key));
    QCOMPARE(b->isCheckable(), checkable);
    QCOMPARE(b->isChecked(), checked);
    QCOMPARE(ClassState(b), ClassState(styleClass));
    QCOMPARE(b->property("DETECTOR").toString(), detector);
    // toString() gives an empty text for a missing property and for an empty one. This second
    // check demands that the property is missing altogether when the row names no detector.
    QCOMPARE(b->property("DETECTOR").isValid(), !detector.isEmpty());
    // Without a picture in the row the button must have no icon at all, so an icon set by accident
    // is noticed on the buttons with a caption.
    if (iconOff.isEmpty()) {
        QVERIFY(b->icon().isNull());
    } else {
        // The references are tested first: if a resource were missing, the button's picture and
        // the reference would both be null and compare as equal.
        QVERIFY(!ResourceImage(iconOff).isNull());
        QVERIFY(iconOn.isEmpty() || !ResourceImage(iconOn).isNull());
        // The pictures are compared by pixels for the unchecked state, and below for the checked
        // one.
        QCOMPARE(IconImage(b->icon(), QIcon::Normal, QIcon::Off), ResourceImage(iconOff));
        // Without an image of its own the checked state shows the unchecked one.
        QCOMPARE(IconImage(b->icon(), QIcon::Normal, QIcon::On),
                 ResourceImage(iconOn.isEmpty() ? iconOff : iconOn));
    }
}

// Builds the rows in a vector first and turns them into test data at the end. Most buttons of a
// bar share their settings, so they are added by bar(); those with a vertical stretch or a base
// size are pushed one by one. VerifySizes() does the comparing.
void TestMainForm::buttonSizes_data()
{
    QTest::addColumn<int>("hPolicy");
    QTest::addColumn<int>("vPolicy");
    QTest::addColumn<int>("hStretch");
    QTest::addColumn<int>("vStretch");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("base");

    using P = QSizePolicy;
    const int M = QWIDGETSIZE_MAX;
    // A null name marks a slot or colour button, whose name is worked out in the last loop. The
    // names are string literals, so keeping plain pointers is enough.
    struct Row
    {
        const char *name;
        P::Policy h, v;
        int hs, vs;
        QSize min, max, base;
    };
    const QSize none(0, 0), unbounded(M, M), big(500, 500);
    // Each bar's shared settings, then the buttons that differ.
    std::vector<Row> rows;
    // Adds one row per name with a vertical stretch of 0 and a base size of 0 by 0. The defaults
    // mean no lower and no upper limit; they spell out the values because a default argument
    // cannot use the local variables none and unbounded.
    auto bar = [&](std::initializer_list<const char *> names, P::Policy h, P::Policy v, int hs,
                   QSize min = QSize(0, 0), QSize max = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        for (const char *n : names)
            rows.push_back({n, h, v, hs, 0, min, max, QSize(0, 0)});
    };
    // Equal horizontal stretches of 1 share out the spare width evenly. The five other buttons of
    // the same bar follow in the next two calls, as their limits differ.
    bar({"btnStop", "btnSwitchPadView", "btnShowGrafik", "btnShowLiveSpec", "btnSavePad",
         "btnLoadPad", "btnMode", "btnMdfy", "btnMenu", "btnScaleNet"},
        P::Minimum, P::Expanding, 1);
    bar({"btnSpecMode"}, P::Minimum, P::Expanding, 1, QSize(40, 40));
    // Passing none keeps the minimum at zero, which is needed to reach the parameter for the
    // maximum behind it.
    bar({"btnGoHome", "btnCancel_Warmup", "btnStart", "btnScan"}, P::Minimum, P::Expanding, 1, none,
        big);
    bar({"btnLoadSpec", "btnSaveSpec", "btnDetect", "btnRemotePrint2", "btnScaleNet2", "btnZoom_2",
         "btnNew", "btnClearSpec", "btnMeasureMode_2"},
        P::Minimum, P::Expanding, 1);
    bar({"btnGoHome3", "btnCalTL", "btnCalBR", "btnCalBL", "btnCalTR", "btnCalC"}, P::Expanding,
        P::Expanding, 0);
    // With a minimum of 80 by 75 these four need more height than the six buttons of the analysis
    // bar, which have a minimum width alone.
    bar({"btnSwitchLaserMesskopf", "btnGoHome2", "btnRecalHome", "btnFreeze2"}, P::Minimum,
        P::Minimum, 0, QSize(80, 75));
    bar({"btnLaser", "btnMesskopf", "btnScroll", "btnZoomIn", "btnZoomOut", "btnZoomFull"},
        P::Minimum, P::MinimumExpanding, 0, QSize(75, 0));
    bar({"btnVersion"}, P::Fixed, P::Expanding, 0, QSize(80, 0));
    bar({"btnRecal"}, P::Minimum, P::Expanding, 1, none, big);
    bar({"btnMotorEnable", "btnTeachIn", "btnPls"}, P::Minimum, P::Expanding, 1);
    bar({"btnNet1", "btnNet2"}, P::Expanding, P::Expanding, 1, QSize(30, 0), big);
    // The policy is Preferred here and Expanding for btnNet1 and btnNet2; minimum, maximum and
    // stretch are the same for all five.
    bar({"btnNet3", "btnNet4", "btnNet5"}, P::Preferred, P::Expanding, 1, QSize(30, 0), big);
    // Pushed directly because it has a vertical stretch of 1 and a base size of 40 by 40, which
    // bar() cannot express. The next two rows share the stretch but have no upper limit and no
    // base size.
    rows.push_back(
        {"btnNet6", P::Expanding, P::Expanding, 1, 1, QSize(30, 10), big, QSize(40, 40)});
    rows.push_back(
        {"btnRefresh", P::Expanding, P::Expanding, 1, 1, QSize(30, 10), unbounded, none});
    rows.push_back(
        {"btnSelectColors", P::Expanding, P::Expanding, 1, 1, QSize(30, 10), unbounded, none});
    bar({"btnPlsGrp"}, P::Minimum, P::Expanding, 1);
    for (const char *n : {"btnHqInc", "btnHqDec", "btnHdInc"})
        rows.push_back(
            {n, P::Expanding, P::Expanding, 1, 0, QSize(40, 0), unbounded, QSize(40, 0)});
    // Differs from the three rows above in the base size alone, with a height of 1 in place of 0.
    // It stands apart so that the exact value is kept.
    rows.push_back(
        {"btnHdDec", P::Expanding, P::Expanding, 1, 0, QSize(40, 0), unbounded, QSize(40, 1)});
    bar({"btnVersion2"}, P::Fixed, P::Expanding, 0, QSize(75, 0));
    bar({"btnZoom", "btnFreeze"}, P::Fixed, P::Expanding, 0, none, big);
    bar({"btnTestMenu", "btnGn0100", "btnGn75", "btnMoveCtrl3", "btnMotorEnable2", "btnGnUp",
         "btnGnDn", "btnMeasureMode"},
        P::Minimum, P::Expanding, 0);
    bar({"btnVersion3"}, P::Fixed, P::Expanding, 0, QSize(80, 0));
    bar({"btnRecal_2", "btnRecal_3"}, P::Minimum, P::Expanding, 1, QSize(75, 0));
    // The limit of 40 in height matches bottomBar2. All five expand here, unlike btnNet3 to
    // btnNet5 in the other bar.
    bar({"btnRemoteNet1", "btnRemoteNet2", "btnRemoteNet3", "btnRemoteNet4", "btnRemoteNet5"},
        P::Expanding, P::Expanding, 1, QSize(30, 0), QSize(500, 40));
    rows.push_back({"btnRemoteNet6", P::Expanding, P::Expanding, 1, 1, QSize(30, 10),
                    QSize(500, 40), QSize(40, 40)});
    // Stretch 2 against 1 for the six remote detector buttons in the same layout: 2 of 8 parts of
    // the spare width go to this button.
    bar({"btnRemoteRecal"}, P::Expanding, P::Expanding, 2, none, QSize(500, 40));
    // Five rows without a name, for btnSpec1 to btnSpec5. They have to come before the twenty
    // colour rows, because the last loop hands out names purely by position.
    for (int i = 1; i <= 5; ++i)
        rows.push_back({nullptr, P::Expanding, P::Expanding, 0, 0, none, unbounded, none});
    for (int i = 1; i <= 20; ++i)
        rows.push_back(
            {nullptr, P::MinimumExpanding, P::MinimumExpanding, 0, 0, none, unbounded, none});
    int spec = 0, colour = 0;
    for (const Row &r : rows) {
        // The first five rows without a name become btnSpec1 to btnSpec5, since spec runs from 0
        // to 5; the rest count on as colBtn1 to colBtn20. The name lives for one pass of the loop,
        // which is enough because newRow() copies the tag.
        const QByteArray name = r.name     ? QByteArray(r.name)
                                : spec < 5 ? QByteArray("btnSpec") + QByteArray::number(++spec)
                                           : QByteArray("colBtn") + QByteArray::number(++colour);
        QTest::newRow(name.constData())
            << int(r.h) << int(r.v) << r.hs << r.vs << r.min << r.max << r.base;
    }
    // 79 rows with names, 5 slots and 20 colours make 104, the number of push buttons. A button
    // left out of this table is noticed here and not silently skipped.
    QCOMPARE(int(rows.size()), 104);
}

// Narrower than containers(): the lookup asks for a QPushButton, so a row that names some other
// widget fails.
void TestMainForm::buttonSizes()
{
    VerifySizes(Find<QPushButton>(&m_form->window, QString::fromLatin1(QTest::currentDataTag())));
}

// Checks properties that nearly all buttons share and lists the exceptions by name. Buttons found
// by searching the window are covered without a table, so a new button is included at once.
void TestMainForm::buttonsShareNoFocusAndOnlyGainRepeats()
{
    QStringList repeating;
    for (QPushButton *b : m_form->window.findChildren<QPushButton *>()) {
        // A click then leaves the keyboard focus where it was, and the Tab key passes the buttons
        // by.
        QVERIFY2(b->focusPolicy() == Qt::NoFocus, qPrintable(b->objectName()));
        // btnRemoteRecal is the one button allowed to have a tool tip; its text is checked below.
        QVERIFY2(b->toolTip().isEmpty() || b == m_form->ui.btnRemoteRecal,
                 qPrintable(b->objectName()));
        if (b->autoRepeat()) {
            repeating << b->objectName();
            QCOMPARE(b->autoRepeatInterval(), 50);
            // The delay must be the framework's default, read from a fresh button and not written
            // as a number. The interval of 50 milliseconds is the form's own value.
            QCOMPARE(b->autoRepeatDelay(), QPushButton().autoRepeatDelay());
        }
    }
    repeating.sort();
    QCOMPARE(repeating, (QStringList{"btnGnDn", "btnGnUp"}));
    QCOMPARE(m_form->ui.btnRemoteRecal->toolTip(), QStringLiteral("Start Device Calibration"));
    // Collects the buttons that paint their own background. It is a list of names like the one
    // above, sorted so that the order in the tree does not matter.
    QStringList filling;
    for (QPushButton *b : m_form->window.findChildren<QPushButton *>())
        if (b->autoFillBackground())
            filling << b->objectName();
    filling.sort();
    QCOMPARE(filling, (QStringList{"btnFreeze", "btnRemoteRecal", "btnZoom"}));
}

// Rows for the buttons whose font or icon size is of interest, not for all 104. A size of 11 is
// that of the window, so those rows stand for inheritance or for an equal explicit value.
void TestMainForm::buttonFontsChangeOnlyTheSize_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QSize>("iconSize");
    // Taken from a fresh button because the default icon size depends on the style in use. The
    // rows with def thus check that the form sets no size of its own.
    const QSize def = QPushButton().iconSize();
    QTest::newRow("btnVersion") << 14 << def;
    QTest::newRow("btnVersion2") << 14 << def;
    QTest::newRow("btnVersion3") << 14 << def;
    QTest::newRow("btnRecal") << 11 << QSize(60, 60);
    QTest::newRow("btnRecal_2") << 11 << QSize(60, 60);
    // Half the icon size of btnRecal and btnRecal_2: this button sits in bottomBar2, which is at
    // most 40 high and has no room for 60.
    QTest::newRow("btnRecal_3") << 11 << QSize(30, 30);
    QTest::newRow("btnRemoteRecal") << 11 << QSize(70, 30);
    QTest::newRow("btnZoom") << 11 << def;
    QTest::newRow("btnFreeze") << 11 << def;
    // addRow() formats the tag, so i = 1 gives btnNet1 and btnRemoteNet1. Both sets use 13 points.
    for (int i = 1; i <= 6; ++i) {
        QTest::addRow("btnNet%d", i) << 13 << def;
        QTest::addRow("btnRemoteNet%d", i) << 13 << def;
    }
    QTest::newRow("btnHqInc") << 16 << def;
    QTest::newRow("btnHqDec") << 16 << def;
    QTest::newRow("btnHdInc") << 16 << def;
    QTest::newRow("btnHdDec") << 16 << def;
    QTest::newRow("btnGn0100") << 11 << QSize(35, 35);
    QTest::newRow("btnGn75") << 11 << QSize(35, 35);
    QTest::newRow("btnGnUp") << 11 << QSize(35, 35);
    QTest::newRow("btnGnDn") << 11 << QSize(35, 35);
    // This row and the next are samples of buttons that keep the window's 11 points; colBtn7 adds
    // the icon size of 45 by 45.
    QTest::newRow("btnStart") << 11 << def;
    QTest::newRow("colBtn7") << 11 << QSize(45, 45);
}

// Shows that a larger or smaller font differs from the window's font in the size alone. A font
// built from nothing and set on a button would lose the family or the bold weight.
void TestMainForm::buttonFontsChangeOnlyTheSize()
{
    QFETCH(int, pointSize);
    QFETCH(QSize, iconSize);
    auto *b = Find<QPushButton>(&m_form->window, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(b);
    QCOMPARE(b->font().pointSize(), pointSize);
    // Family and weight come from the window through inheritance, so they are the same in all
    // rows. If the window's font changes, this line and window() change with it.
    QCOMPARE(b->font().family(), QStringLiteral("Nimbus Sans L"));
    QVERIFY(b->font().bold());
    QCOMPARE(b->iconSize(), iconSize);
}

// Checks the dynamic properties that the five slot buttons start with. Before there is anything to
// show, the three text properties hold the slot number, just as the caption does.
void TestMainForm::spectrumSlotButtons()
{
    const QStringList classes{"btnblue", "btnred", "btnorange", "btngreen", "btnmagenta"};
    // Slots count from 1 and the class list from 0, hence i - 1: slot 3 takes "btnorange".
    for (int i = 1; i <= 5; ++i) {
        auto *b = Find<QPushButton>(&m_form->window, QStringLiteral("btnSpec%1").arg(i));
        QVERIFY(b);
        const QString n = QString::number(i);
        QCOMPARE(b->text(), n);
        // A property that is missing converts to an empty text, so each of these comparisons also
        // fails if the property was not set.
        QCOMPARE(b->property("cmd").toString(), QStringLiteral("sel"));
        QCOMPARE(b->property("deftxt").toString(), n);
        QCOMPARE(b->property("net_info").toString(), n);
        QCOMPARE(b->property("raw_info").toString(), n);
        QCOMPARE(b->property("class").toString(), classes.at(i - 1));
        // The buttons expand in both directions without a stretch, so the five share the height of
        // the column equally. buttonSizes() covers the limits.
        QCOMPARE(b->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    }
}

// Goes through the 20 colour buttons by number, independent of their cells in the grid, and checks
// what the button tables have no column for.
void TestMainForm::colourGrid()
{
    for (int i = 1; i <= 20; ++i) {
        auto *b = Find<QPushButton>(&m_form->window, QStringLiteral("colBtn%1").arg(i));
        QVERIFY(b);
        // A flat button draws no raised frame until it is pressed, so the background colour is
        // what the user sees.
        QVERIFY(b->isFlat());
        QCOMPARE(b->sizePolicy(),
                 QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
        // colBtn2 is the one button with a style sheet from the form; the other 19 must have none.
        // A colour given to another button in the form would fail here.
        QCOMPARE(b->styleSheet(),
                 i == 2 ? QStringLiteral("background:rgb(225, 100, 100);") : QString());
    }
}

// Texts and looks of the three labels. Two show a value below a caption on the test-independent
// page of the detector stack, the third explains the selection.
void TestMainForm::labels()
{
    const Ui::MainWindow &ui = m_form->ui;
    // The text is compared in full, markup included. The no-break space is inserted by its code,
    // as it would look like a normal blank in the source.
    QCOMPARE(
        ui.lblSummary->text(),
        QStringLiteral("<html><head/><body><p>Selection:") + QChar(0x00A0)
            + QStringLiteral("none<br/>Press and hold <span style=\" color:#0000ff;\">STRG</span> "
                             "to group more polymers</p></body></html>"));
    QVERIFY(ui.lblSummary->wordWrap());
    QCOMPARE(ui.lblSummary->textFormat(), Qt::AutoText);
    // With AutoText the label decides by this very test whether to interpret markup. If the text
    // stopped looking like rich text, the user would see the tags.
    QVERIFY(Qt::mightBeRichText(ui.lblSummary->text()));

    QCOMPARE(ui.lblHitQuality->text(), QStringLiteral("HitQ\n90%"));
    QCOMPARE(ui.lblHitDiff->text(), QStringLiteral("HitD\n10%"));
    // The two value labels share their look. Their 13 points match the detector buttons, and the
    // minimum width of 40 matches the buttons beside them.
    for (QLabel *l : {ui.lblHitQuality, ui.lblHitDiff}) {
        QCOMPARE(l->alignment(), Qt::AlignCenter);
        QCOMPARE(l->frameShape(), QFrame::StyledPanel);
        QCOMPARE(l->font().pointSize(), 13);
        QCOMPARE(l->minimumWidth(), 40);
        // Neither label has a class property, so style rules for the button classes do not touch
        // them.
        QVERIFY(!l->property("class").isValid());
    }
    QCOMPARE(ui.lblHitQuality->baseSize(), QSize(40, 0));
}

#undef ZERAK_FORM_MEMBERS
#include "tst_mainform.moc"

} // namespace ZERAK_TEST_UNIT

// The tests create real widgets, which need an application object that exists before them and
// outlives them. That is why this file does not use the variant without a GUI.
ZERAK_TEST_MAIN(TestMainForm)
