<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>vmb</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>File open error. Bad Format Code:</source>
        <translation>Ошибка открытия файла. Неверный код формата:</translation>
    </message>
    <message>
        <source>File open error. The file is empty.</source>
        <translation>Ошибка открытия файла. Файл пуст.</translation>
    </message>
    <message>
        <source>File open error. Bad ILDA identificator:</source>
        <translation>Ошибка открытия файла. Неверный идентификатор ILDA:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Просмотр:</translation>
    </message>
    <message>
        <source>Color tables found! Sorry, this data is not supported.</source>
        <translation>Найдены таблицы цветов! К сожалению, такие данные не поддерживаются.</translation>
    </message>
    <message>
        <source>True Color points found! Sorry, this data is not supported.</source>
        <translation>Найдены точки True Color! К сожалению, такие данные не поддерживаются.</translation>
    </message>
    <message>
        <source>The first header announces 0 frames: this file holds nothing to play.</source>
        <translation>Первый заголовок объявляет 0 кадров: в этом файле нечего воспроизводить.</translation>
    </message>
    <message>
        <source>Points:</source>
        <translation>Точек:</translation>
    </message>
    <message>
        <source>File damaged or was created by another program</source>
        <translation>Файл повреждён или создан другой программой</translation>
    </message>
    <message>
        <source>Laser Show Projects *.LSP (*.lsp)</source>
        <translation>Проекты лазерных шоу *.LSP (*.lsp)</translation>
    </message>
    <message>
        <source>Complete Laser Shows *.ILD (*.ild)</source>
        <translation>Готовые лазерные шоу *.ILD (*.ild)</translation>
    </message>
    <message>
        <source>The show has changed since it was last saved. Save the changes?</source>
        <translation>Шоу изменилось с момента последнего сохранения. Сохранить изменения?</translation>
    </message>
    <message>
        <source>The parallel port&apos;s DAC is played by its engines, not as a laser output.</source>
        <translation>ЦАП параллельного порта работает через свои драйверы вывода, а не как лазерный выход.</translation>
    </message>
    <message>
        <source>Bad header</source>
        <translation>Неверный заголовок</translation>
    </message>
    <message>
        <source>Uknown format:</source>
        <translation>Неизвестный формат:</translation>
    </message>
    <message>
        <source>Convert to indexed colours...</source>
        <translation>Преобразовать в индексированные цвета...</translation>
    </message>
    <message>
        <source>Cannot find the settings folder: neither XDG_CONFIG_HOME nor HOME is set.</source>
        <translation>Не удаётся найти папку настроек: не задана ни XDG_CONFIG_HOME, ни HOME.</translation>
    </message>
    <message>
        <source>Settings folder:</source>
        <translation>Папка настроек:</translation>
    </message>
    <message>
        <source>ILDA files *.ILD (*.ild)</source>
        <translation>Файлы ILDA *.ILD (*.ild)</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Кадров:</translation>
    </message>
    <message>
        <source>Format 2D</source>
        <translation>Формат 2D</translation>
    </message>
    <message>
        <source>Format 3D</source>
        <translation>Формат 3D</translation>
    </message>
    <message>
        <source>A music track needs an audio file.</source>
        <translation>Музыкальной дорожке нужен аудиофайл.</translation>
    </message>
    <message>
        <source>The audio file&apos;s path holds a line break, which a track file cannot keep.</source>
        <translation>Путь к аудиофайлу содержит перевод строки, который файл дорожки сохранить не может.</translation>
    </message>
    <message>
        <source>The audio file gives no channels or no sample rate.</source>
        <translation>В аудиофайле не указаны каналы или частота дискретизации.</translation>
    </message>
    <message>
        <source>The decoding of the music track was stopped.</source>
        <translation>Декодирование музыкальной дорожки остановлено.</translation>
    </message>
    <message>
        <source>The music track is not heard:</source>
        <translation>Музыкальная дорожка не звучит:</translation>
    </message>
    <message>
        <source>The show runs on the system clock.</source>
        <translation>Шоу идёт по системным часам.</translation>
    </message>
    <message>
        <source>audio is turned off (--audio none)</source>
        <translation>звук выключен (--audio none)</translation>
    </message>
    <message>
        <source>there is no audio device</source>
        <translation>нет звукового устройства</translation>
    </message>
    <message>
        <source>the audio device stopped playing it</source>
        <translation>звуковое устройство перестало её играть</translation>
    </message>
</context>
<context>
    <name>vmb::About</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Ver: </source>
        <translation>Версия: </translation>
    </message>
    <message>
        <source>Written by the Vortimundelbrasque developers</source>
        <translation>Написана разработчиками Vortimundelbrasque</translation>
    </message>
    <message>
        <source>Questions and bug reports: the project&apos;s issue tracker</source>
        <translation>Вопросы и сообщения об ошибках: трекер задач проекта</translation>
    </message>
    <message>
        <source>Made on Linux, 2026</source>
        <translation>Сделано в Linux, 2026</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>vmb::BrowserPanel</name>
    <message>
        <source>Directory browser</source>
        <translation>Обзор папки</translation>
    </message>
    <message>
        <source>Change Dir</source>
        <translation>Сменить папку</translation>
    </message>
</context>
<context>
    <name>vmb::ConvertMenu</name>
    <message>
        <source>Convert to indexed colours</source>
        <translation>Преобразование в индексированные цвета</translation>
    </message>
    <message>
        <source>Converting %1...</source>
        <translation>Преобразование %1...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmb::DAC</name>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>%1 at %2, unit %3</source>
        <translation>%1 по адресу %2, устройство %3</translation>
    </message>
    <message>
        <source>IDN: %1: no laser service</source>
        <translation>IDN: %1: нет лазерной службы</translation>
    </message>
    <message>
        <source>IDN: %1: its services did not come</source>
        <translation>IDN: %1: список служб не получен</translation>
    </message>
    <message>
        <source>IDN: %1 on %2</source>
        <translation>IDN: %1 на %2</translation>
    </message>
    <message>
        <source>Ether Dream: none heard</source>
        <translation>Ether Dream: ни один не ответил</translation>
    </message>
    <message>
        <source>Ether Dream %1 at %2</source>
        <translation>Ether Dream %1 по адресу %2</translation>
    </message>
    <message>
        <source>Helios: none attached</source>
        <translation>Helios: ни один не подключён</translation>
    </message>
    <message>
        <source>DAC settings</source>
        <translation>Настройки ЦАП</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Вывод</translation>
    </message>
    <message>
        <source>Parallel port DAC</source>
        <translation>ЦАП на параллельном порту</translation>
    </message>
    <message>
        <source>Network laser or Helios USB DAC</source>
        <translation>Сетевой лазер или USB-ЦАП Helios</translation>
    </message>
    <message>
        <source>Also ask</source>
        <translation>Опросить также</translation>
    </message>
    <message>
        <source>HOST[:PORT] of IDN lasers that broadcasts miss</source>
        <translation>HOST[:PORT] лазеров IDN, не отвечающих на широковещательный запрос</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Лазер</translation>
    </message>
    <message>
        <source>Speed factor and calibration apply to the parallel port only.</source>
        <translation>Коэффициент скорости и калибровка относятся только к параллельному порту.</translation>
    </message>
    <message>
        <source>Base adress</source>
        <translation>Базовый адрес</translation>
    </message>
    <message>
        <source>DAC</source>
        <translation>ЦАП</translation>
    </message>
    <message>
        <source>Invert X</source>
        <translation>Инвертировать X</translation>
    </message>
    <message>
        <source>Invert Y</source>
        <translation>Инвертировать Y</translation>
    </message>
    <message>
        <source>Swap XY</source>
        <translation>Поменять X и Y</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Драйвер</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Установить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation>Калибровать</translation>
    </message>
    <message>
        <source>Loaded</source>
        <translation>Загружен</translation>
    </message>
    <message>
        <source>Not Loaded</source>
        <translation>Не загружен</translation>
    </message>
    <message>
        <source>No laser answered: check that it is on and that no firewall blocks UDP ports 7255 and 7654, or type it in below.</source>
        <translation>Ни один лазер не ответил: проверьте, что он включён и что сетевой экран не закрывает UDP-порты 7255 и 7654, или введите его ниже.</translation>
    </message>
    <message>
        <source>Calibrate measures the stored DAC (%1 on %2); OK stores the choice above.</source>
        <translation>Калибровка измеряет сохранённый ЦАП (%1 на %2); ОК сохраняет выбор выше.</translation>
    </message>
    <message>
        <source>Calibrate measures the stored DAC (%1); OK stores the choice above.</source>
        <translation>Калибровка измеряет сохранённый ЦАП (%1); ОК сохраняет выбор выше.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>No parallel port at this address: output goes to the virtual DAC.</source>
        <translation>По этому адресу нет параллельного порта: вывод идёт на виртуальный ЦАП.</translation>
    </message>
    <message>
        <source>Output goes to the parallel port at this address.</source>
        <translation>Вывод идёт на параллельный порт по этому адресу.</translation>
    </message>
    <message>
        <source>Output goes to the parallel port %1.</source>
        <translation>Вывод идёт на параллельный порт %1.</translation>
    </message>
    <message>
        <source>Possibly need to restart
</source>
        <translation>Возможно, потребуется перезапуск
</translation>
    </message>
    <message>
        <source>Driver instal</source>
        <translation>Установка драйвера</translation>
    </message>
    <message>
        <source>The laser is not understood: %1. Choose one that Scan found, or type it as idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] or helios[:N].</source>
        <translation>Лазер не распознан: %1. Выберите найденный поиском или введите его как idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] или helios[:N].</translation>
    </message>
</context>
<context>
    <name>vmb::Dialog</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>vmb::LaserScreen</name>
    <message>
        <source>Laser view</source>
        <translation>Лазерный вид</translation>
    </message>
</context>
<context>
    <name>vmb::MainForm</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Новый</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Открыть</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>&amp;Edit list</source>
        <translation>&amp;Монтажный лист</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Шоу</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Просмотр</translation>
    </message>
    <message>
        <source>&amp;Output</source>
        <translation>&amp;Вывод</translation>
    </message>
    <message>
        <source>&amp;Export ILDA</source>
        <translation>&amp;Экспорт ILDA</translation>
    </message>
    <message>
        <source>S&amp;ystem</source>
        <translation>&amp;Система</translation>
    </message>
    <message>
        <source>&amp;DAC</source>
        <translation>&amp;ЦАП</translation>
    </message>
    <message>
        <source>&amp;Color remap</source>
        <translation>Пере&amp;назначение цветов</translation>
    </message>
    <message>
        <source>O&amp;ptions</source>
        <translation>&amp;Параметры</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Сохранить &amp;как</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Remove last entry</source>
        <translation>Удалить последний элемент</translation>
    </message>
    <message>
        <source>&amp;Music track...</source>
        <translation>&amp;Музыка...</translation>
    </message>
    <message>
        <source>Music: %1 cannot be played (%2)</source>
        <translation>Музыка: %1 не воспроизводится (%2)</translation>
    </message>
    <message>
        <source>Music: %1, reading it...</source>
        <translation>Музыка: %1, чтение...</translation>
    </message>
    <message>
        <source>Music: %1, tempo %2 BPM</source>
        <translation>Музыка: %1, темп %2 уд./мин</translation>
    </message>
    <message>
        <source>Music: %1, no beats found</source>
        <translation>Музыка: %1, доли не найдены</translation>
    </message>
</context>
<context>
    <name>vmb::MusicTrackDialog</name>
    <message>
        <source>Music track</source>
        <translation>Музыкальная дорожка</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Обзор...</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> мс</translation>
    </message>
    <message>
        <source>Where in the track the show starts</source>
        <translation>С какого места дорожки начинается шоу</translation>
    </message>
    <message>
        <source>&amp;Remove track</source>
        <translation>&amp;Убрать дорожку</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Audio file:</source>
        <translation>Аудиофайл:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Сдвиг:</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.flac *.ogg *.oga *.opus *.mp3)</source>
        <translation>Аудиофайлы (*.wav *.flac *.ogg *.oga *.opus *.mp3)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Choose the audio file the show is played to.</source>
        <translation>Выберите аудиофайл, под который идёт шоу.</translation>
    </message>
</context>
<context>
    <name>vmb::NewPath</name>
    <message>
        <source>New Path</source>
        <translation>Новая папка</translation>
    </message>
    <message>
        <source>Files found:</source>
        <translation>Найдено файлов:</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Ошибка!</translation>
    </message>
</context>
<context>
    <name>vmb::Options</name>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Preview fps</source>
        <translation>Кадров в секунду в просмотре</translation>
    </message>
</context>
<context>
    <name>vmb::OutProject</name>
    <message>
        <source>None (DAC type %1)</source>
        <translation>Нет (тип ЦАП %1)</translation>
    </message>
    <message>
        <source>Network laser (IDN)</source>
        <translation>Сетевой лазер (IDN)</translation>
    </message>
    <message>
        <source>Helios USB DAC</source>
        <translation>USB-ЦАП Helios</translation>
    </message>
    <message>
        <source>Parallel port</source>
        <translation>Параллельный порт</translation>
    </message>
    <message>
        <source>Project output</source>
        <translation>Вывод проекта</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Устройство:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Loop output</source>
        <translation>Выводить по кругу</translation>
    </message>
    <message>
        <source>Scanrate:</source>
        <translation>Скорость сканирования:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>ПУСК</translation>
    </message>
    <message>
        <source>The laser view draws the points sent to the laser.</source>
        <translation>Вид лазера рисует точки, отправленные на лазер.</translation>
    </message>
    <message>
        <source>No parallel port at this address: the virtual DAC draws the output.</source>
        <translation>По этому адресу нет параллельного порта: вывод рисует виртуальный ЦАП.</translation>
    </message>
    <message>
        <source>Output goes to the parallel port: the laser view stays dark.</source>
        <translation>Вывод идёт на параллельный порт: вид лазера остаётся тёмным.</translation>
    </message>
    <message>
        <source>Output goes to the parallel port %1: the laser view stays dark.</source>
        <translation>Вывод идёт на параллельный порт %1: вид лазера остаётся тёмным.</translation>
    </message>
    <message>
        <source>Nothing plays: no DAC type is chosen (DAC type %1). Choose one in System, DAC.</source>
        <translation>Ничего не воспроизводится: тип ЦАП не выбран (тип ЦАП %1). Выберите его в меню Система, ЦАП.</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>СТОП</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>The laser view alone on a whole screen (F11 or a double-click on the view); Esc leaves</source>
        <translation>Лазерный вид один на весь экран (F11 или двойной щелчок по нему); Esc — выход</translation>
    </message>
    <message>
        <source>%1 (%2 x %3)</source>
        <translation>%1 (%2 x %3)</translation>
    </message>
    <message>
        <source>Open the DAC settings to calibrate now?</source>
        <translation>Открыть настройки ЦАП, чтобы выполнить калибровку?</translation>
    </message>
    <message>
        <source>Point rate: %1 a second reached, %2 asked</source>
        <translation>Скорость точек: достигнуто %1 в секунду, задано %2</translation>
    </message>
</context>
<context>
    <name>vmb::PlayProperties</name>
    <message>
        <source>Add file</source>
        <translation>Добавить файл</translation>
    </message>
    <message>
        <source>Previous Frame</source>
        <translation>Предыдущий кадр</translation>
    </message>
    <message>
        <source>Next Frame</source>
        <translation>Следующий кадр</translation>
    </message>
    <message>
        <source>Mark In</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>Mark first frame</source>
        <translation>Отметить первый кадр</translation>
    </message>
    <message>
        <source>Mark Out</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>Mark last frame</source>
        <translation>Отметить последний кадр</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>PPS</source>
        <translation>Точек/с</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Задержка</translation>
    </message>
    <message>
        <source>Markers</source>
        <translation>Метки</translation>
    </message>
    <message>
        <source>File duration:</source>
        <translation>Длительность файла:</translation>
    </message>
    <message>
        <source>Редактировать файл</source>
        <translation>Редактировать файл</translation>
    </message>
    <message>
        <source>Fit to beat</source>
        <translation>По доле</translation>
    </message>
    <message>
        <source>Set the repeat so that the entry ends on the beat of the music track nearest to where it ends now</source>
        <translation>Подобрать повтор так, чтобы запись кончалась на доле музыки, ближайшей к её нынешнему концу</translation>
    </message>
</context>
<context>
    <name>vmb::PreviewPanel</name>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Пуск</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Use delay</source>
        <translation>С задержкой</translation>
    </message>
    <message>
        <source>Loop animation</source>
        <translation>Повторять анимацию</translation>
    </message>
</context>
<context>
    <name>vmb::RecentShowsMenu</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Последние &amp;шоу</translation>
    </message>
    <message>
        <source>No recent shows</source>
        <translation>Последних шоу нет</translation>
    </message>
    <message>
        <source>The show %1 is gone; it has been taken off the list of recent shows.</source>
        <translation>Шоу %1 больше нет; оно убрано из списка последних шоу.</translation>
    </message>
    <message>
        <source>The show %1 is gone.</source>
        <translation>Шоу %1 больше нет.</translation>
    </message>
</context>
<context>
    <name>vmb::Remap</name>
    <message>
        <source>Remap Colors</source>
        <translation>Переназначение цветов</translation>
    </message>
    <message>
        <source>Default color</source>
        <translation>Исходный цвет</translation>
    </message>
    <message>
        <source>TTL color</source>
        <translation>Цвет TTL</translation>
    </message>
    <message>
        <source>Show TTL colors in preview</source>
        <translation>Показывать цвета TTL в просмотре</translation>
    </message>
    <message>
        <source>From palette</source>
        <translation>Из палитры</translation>
    </message>
    <message>
        <source>Each of the 64 colours gets the lasers of its components at or above half</source>
        <translation>Каждый из 64 цветов получает лазеры тех составляющих, что не ниже половины</translation>
    </message>
</context>
<context>
    <name>vmb::SaveShow</name>
    <message>
        <source>Saving Show</source>
        <translation>Сохранение шоу</translation>
    </message>
    <message>
        <source>Saving, please wait...</source>
        <translation>Сохранение, подождите...</translation>
    </message>
</context>
<context>
    <name>vmb::ShowBar</name>
    <message>
        <source>The whole show: each entry as wide as its playing time, the entries on view marked; while the show plays, a red line where it is. A click shows that part of the show.</source>
        <translation>Всё шоу: каждый элемент шириной по времени воспроизведения, видимые элементы выделены; пока шоу играет, красная линия показывает, где оно сейчас. Щелчок показывает эту часть шоу.</translation>
    </message>
</context>
<context>
    <name>vmb::ShowEditing</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Вставить</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>Move &amp;earlier</source>
        <translation>Сдвинуть &amp;раньше</translation>
    </message>
    <message>
        <source>Move &amp;later</source>
        <translation>Сдвинуть по&amp;зже</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>Выделить в&amp;сё</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Перемещение</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставка</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Entry %1 is selected in the timeline. Add the new entry at the end of the show, or insert it in front of entry %1?</source>
        <translation>Элемент %1 выделен на шкале времени. Добавить новый элемент в конец шоу или вставить его перед элементом %1?</translation>
    </message>
    <message>
        <source>&amp;Append</source>
        <translation>&amp;В конец</translation>
    </message>
    <message>
        <source>&amp;Insert before %1</source>
        <translation>В&amp;ставить перед %1</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>Добавление %1</translation>
    </message>
</context>
<context>
    <name>vmb::ShowFileCommands</name>
    <message>
        <source>Standard ILDA form (frames numbered from 0, an end section after the last)</source>
        <translation>Стандартная форма ILDA (кадры нумеруются с 0, после последнего — завершающая секция)</translation>
    </message>
    <message>
        <source>Создать новый проект?</source>
        <translation>Создать новый проект?</translation>
    </message>
    <message>
        <source>Новый проект</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Show saved</source>
        <translation>Шоу сохранено</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>Открытие %1</translation>
    </message>
    <message>
        <source>The music track %1 cannot be played (%2); the show opens without its music.</source>
        <translation>Музыкальная дорожка %1 не воспроизводится (%2); шоу открывается без музыки.</translation>
    </message>
    <message>
        <source>Set music track</source>
        <translation>Задать музыку</translation>
    </message>
    <message>
        <source>Remove music track</source>
        <translation>Убрать музыку</translation>
    </message>
</context>
<context>
    <name>vmb::ShowHistory</name>
    <message>
        <source>Edit entry %1</source>
        <translation>Изменение элемента %1</translation>
    </message>
</context>
<context>
    <name>vmb::TimelinePanel</name>
    <message>
        <source>Show TimeLine</source>
        <translation>Шкала шоу</translation>
    </message>
    <message>
        <source>Remove last file</source>
        <translation>Удалить последний файл</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Время:</translation>
    </message>
    <message>
        <source>The playing time of the entries on view</source>
        <translation>Время воспроизведения видимых элементов</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Шоу:</translation>
    </message>
    <message>
        <source>The playing time of the whole show</source>
        <translation>Время воспроизведения всего шоу</translation>
    </message>
    <message>
        <source>Reading the music track and finding its beats</source>
        <translation>Чтение музыкальной дорожки и поиск долей</translation>
    </message>
</context>
<context>
    <name>vmb::TrackLaneView</name>
    <message>
        <source>The music track: under each slot the part of it that its entry plays to, the beats marked above and below; while the show plays, a red line where it is</source>
        <translation>Музыкальная дорожка: под каждой ячейкой часть, под которую играет её запись; доли отмечены сверху и снизу; пока шоу играет, красная линия показывает, где оно сейчас</translation>
    </message>
</context>
</TS>
