#!/usr/bin/env python3
"""Writes the UTF-8 sources of the preference page and error page templates.

The resources of each page come from the shipped control files
(data/prefs/tree/SysDef/<app>/pref), so a resource added there gets a field on
every page of its application. The build runs it and converts the output to UCS-2:

    python3 data/templates/make-pages.py OUTPUT_DIR
"""
import os
import sys


HERE = os.path.dirname(os.path.abspath(__file__))
CONTROL = os.path.join(HERE, '..', 'prefs', 'tree', 'SysDef')

# Application: control directory, resource prefix, page file stem per level, icon.
APPS = {
    'KR5250': ('KR5250', 'kr5250', 'kr5250.svg'),
    'KR3270': ('KR3270', 'kr3270', 'kr3270.svg'),
    'VEZOR': ('VEZor', 'wmpref', 'vezor.svg'),
    'ROZ': ('ROZ', 'navbrw', 'roz.svg'),
}
LEVELS = 'sgui'

LANGS = {
    'EN_US': {
        'lang': 'en', 'charset': 'ISO-8859-1', 'cgi': '/cgi-bin/zrdkmpgt', 'start': '/',
        'save_cgi': '/cgi-bin/zrdkmpst', 'save': 'Save',
        'product': 'PXA Krovane Manager',
        'title': {'KR5250': '5250 Defaults', 'KR3270': '3270 Defaults',
                  'VEZOR': 'Standard Desktop Defaults', 'ROZ': 'PXA Krovane Browser Defaults'},
        'name': {'KR5250': '5250', 'KR3270': '3270', 'VEZOR': 'Standard Desktop',
                 'ROZ': 'PXA Krovane Browser'},
        's': 'Set {0} defaults for all users',
        'g': 'Set {0} defaults for this group:',
        'u': 'Set {0} defaults for this user or terminal:',
        'i': 'Set your own {0} preferences:',
        'note': 'Each field shows the value set at this level. DEFAULT means that this level '
                'does not set it, so the value of the level above applies. NONE means that '
                'no file is used.',
        'pref': 'Preference', 'value': 'Value at this level', 'caption': 'Preferences',
        'files': 'Files', 'refresh': 'Refresh', 'back': 'Start page', 'server': 'Server',
        'DEFAULT': 'DEFAULT (level above applies)', 'NONE': 'NONE (no file)',
        'NOSELECTION': '(a file that no longer exists)',
        'list': {'COLORMAPPATH': 'Colour map', 'DFTCOLORMAPPATH': 'Default colour map',
                 'KEYMAPPATH': 'Keymaps', 'PLAYBACKPATH': 'Playback file'},
        'error': 'Error', 'detail': 'Cause',
        'errhint': 'Go back to the start page, sign on again if needed, and repeat the request.',
    },
    'JA_JP': {
        'lang': 'ja', 'charset': 'EUC-JP', 'cgi': '/cgi-bin/ja/zrdkmpgt', 'start': '/ja/',
        'save_cgi': '/cgi-bin/ja/zrdkmpst', 'save': '保存',
        'product': 'PXA Krovane マネージャー',
        'title': {'KR5250': '5250 のデフォルト', 'KR3270': '3270 のデフォルト',
                  'VEZOR': '標準デスクトップのデフォルト',
                  'ROZ': 'PXA Krovane ブラウザーのデフォルト'},
        'name': {'KR5250': '5250', 'KR3270': '3270', 'VEZOR': '標準デスクトップ',
                 'ROZ': 'PXA Krovane ブラウザー'},
        's': '全ユーザーの {0} デフォルトを設定',
        'g': 'このグループの {0} デフォルトを設定:',
        'u': 'このユーザーまたは端末の {0} デフォルトを設定:',
        'i': '自分の {0} 設定:',
        'note': '各フィールドにはこのレベルで設定された値が表示されます。DEFAULT は'
                'このレベルで設定されていないことを示し、上位レベルの値が使用されます。'
                'NONE はファイルを使用しないことを示します。',
        'pref': '設定項目', 'value': 'このレベルの値', 'caption': '設定',
        'files': 'ファイル', 'refresh': '再表示', 'back': '開始ページ', 'server': 'サーバー',
        'DEFAULT': 'DEFAULT (上位レベルの値)', 'NONE': 'NONE (ファイルなし)',
        'NOSELECTION': '(存在しないファイル)',
        'list': {'COLORMAPPATH': 'カラー・マップ', 'DFTCOLORMAPPATH': 'デフォルトのカラー・マップ',
                 'KEYMAPPATH': 'キーマップ', 'PLAYBACKPATH': '再生ファイル'},
        'error': 'エラー', 'detail': '原因',
        'errhint': '開始ページに戻り、必要であればサインオンし直してから、要求を繰り返してください。',
    },
}

# Labels of the resources: name after the "*" -> (English, Japanese).
LABELS = {
    'HostName': ('Host system', 'ホスト・システム'),
    'HostPort': ('Telnet port', 'Telnet ポート'),
    'ScreenSize': ('Screen size', '画面サイズ'),
    'ScreenModel': ('Screen model', '画面モデル'),
    'HostCodePage': ('Host code page', 'ホスト・コード・ページ'),
    'KeyboardType': ('Keyboard type', 'キーボードの種類'),
    'FontSize': ('Font size', 'フォント・サイズ'),
    'AutoConnect': ('Connect at start', '開始時に接続'),
    'AutoLogon': ('Sign on automatically', '自動サインオン'),
    'CursorBlink': ('Blinking cursor', 'カーソルの点滅'),
    'ColumnSeparators': ('Column separators', '桁区切り'),
    'RuleLine': ('Rule line', 'ルール線'),
    'TypeAhead': ('Type ahead', '先行入力'),
    'AlarmVolume': ('Alarm volume', '警報音量'),
    'MaxSessions': ('Maximum sessions', '最大セッション数'),
    'ExitConfirm': ('Confirm exit', '終了の確認'),
    'TN3270E': ('Use TN3270E', 'TN3270E を使用'),
    'LUName': ('LU name', 'LU 名'),
    'Keymap1Path': ('First keymap', '第 1 キーマップ'),
    'Keymap2Path': ('Second keymap', '第 2 キーマップ'),
    'Keymap3Path': ('Third keymap', '第 3 キーマップ'),
    'PlayBackSpeed': ('Playback speed', '再生速度'),
    'DesktopBackground': ('Desktop background', 'デスクトップの背景'),
    'TitleBarColor': ('Title bar colour', 'タイトル・バーの色'),
    'FocusPolicy': ('Window focus', 'ウィンドウのフォーカス'),
    'Font': ('Desktop font', 'デスクトップ・フォント'),
    'IconSize': ('Icon size', 'アイコン・サイズ'),
    'ScreenSaver': ('Screen saver', 'スクリーン・セーバー'),
    'ScreenSaverTimeout': ('Screen saver after (minutes)', 'スクリーン・セーバー開始 (分)'),
    'LockOnScreenSaver': ('Lock with screen saver', 'スクリーン・セーバーでロック'),
    'MouseSpeed': ('Mouse speed', 'マウスの速度'),
    'DoubleClickTime': ('Double-click time (ms)', 'ダブルクリック時間 (ミリ秒)'),
    'KeyRepeatDelay': ('Key repeat delay (ms)', 'キー反復の遅延 (ミリ秒)'),
    'KeyRepeatRate': ('Key repeat rate', 'キー反復の速度'),
    'ShowTaskBar': ('Show task bar', 'タスク・バーを表示'),
    'ConfirmLogout': ('Confirm logout', 'ログアウトの確認'),
    'HomePage': ('Home page', 'ホーム・ページ'),
    'ProxyHost': ('HTTP proxy', 'HTTP プロキシー'),
    'ProxyPort': ('Proxy port', 'プロキシー・ポート'),
    'NoProxyFor': ('No proxy for', 'プロキシーを使用しない宛先'),
    'JavaScript': ('Enable JavaScript', 'JavaScript を使用可能にする'),
    'Cookies': ('Cookies', 'Cookie'),
    'CacheSizeKB': ('Cache size (KB)', 'キャッシュ・サイズ (KB)'),
    'ShowImages': ('Show images', 'イメージを表示'),
    'DefaultEncoding': ('Default encoding', 'デフォルトのエンコード'),
    'PrintHeader': ('Print page header', 'ページ・ヘッダーを印刷'),
    'HistoryDays': ('Keep history (days)', '履歴の保存日数'),
}

# Resources shown as selection lists: resource suffix -> (list name, multiple).
LISTS = {
    'DefaultColorMapPath': ('DFTCOLORMAPPATH', False),
    'ColorMapPath': ('COLORMAPPATH', False),
    'KeymapPath': ('KEYMAPPATH', True),
    'PlayBackPath': ('PLAYBACKPATH', False),
}

SCRIPT = """<script>
(function () {
  var names = ['KRV_TAG_USER', 'KRV_TAG_GROUP', 'KRV_TAG_TERM'];
  var out = document.getElementById('krv-object');
  names.forEach(function (n) {
    var e = document.getElementsByName(n)[0];
    if (e && e.value && out) { out.textContent = e.value; }
  });
  document.querySelectorAll('select[data-selection]').forEach(function (s) {
    var word = s.getAttribute('data-selection');
    var marked = s.querySelector('option[selected]');
    Array.prototype.forEach.call(s.options, function (o) {
      var choice = o.getAttribute('data-choice');
      if (word === 'NOSELECTION') {
        if (!marked && choice === 'NOSELECTION') { o.selected = true; }
      } else {
        o.selected = (choice === word);
      }
    });
  });
})();
</script>"""


def control_resources(app_dir):
    names = []
    with open(os.path.join(CONTROL, app_dir, 'pref'), encoding='utf-8') as f:
        for line in f:
            if ':' in line:
                name = line.split(':', 1)[0].strip()
                if name:
                    names.append(name)
    return names


def field(i, name, label):
    # File paths run to 60 characters and more: their fields follow the value's width
    # (krv.css), with a size wide enough for a user's file where that is not supported.
    wide = ' class="krv-path" size="64"' if name.endswith('Path') else ''
    return ('<tr><th scope="row"><label for="r{0}">{1}</label></th>'
            '<td><input type="text" id="r{0}" name="{2}" value="KRV_SUB_{2}"{3} '
            'list="krv-default"></td></tr>').format(i, label, name, wide)


def selection(i, name, label, lst, multiple, t):
    mult = ' multiple size="5"' if multiple else ''
    return '\n'.join([
        '<tr><th scope="row"><label for="r{0}">{1}</label></th><td>'.format(i, label),
        '<select id="r{0}" name="{1}"{2} data-selection="KRV_SUB_{3}_SELECTION">'.format(
            i, name, mult, lst),
        '<option value="DEFAULT" data-choice="DEFAULT">{0}</option>'.format(t['DEFAULT']),
        '<option value="0" data-choice="NONE">{0}</option>'.format(t['NONE']),
        '<option value="" data-choice="NOSELECTION">{0}</option>'.format(t['NOSELECTION']),
        '<!--"KRV_SUB_RBEGIN"-->',
        '<option value="ZZZ_{0}_VALUE">"ZZZ_{0}_TEXT"</option>'.format(lst),
        '<!--"KRV_SUB_REND"-->',
        '</select></td></tr>'])


def head(t, title):
    return '\n'.join([
        '<!DOCTYPE html>',
        '<html lang="{0}">'.format(t['lang']),
        '<head>',
        '<meta charset="{0}">'.format(t['charset']),
        '<meta name="viewport" content="width=device-width, initial-scale=1">',
        '<title>{0}</title>'.format(title),
        '<link rel="stylesheet" href="/krv.css">',
        '</head>'])


def pref_page(app, level, t):
    app_dir, stem, icon = APPS[app]
    title = t['title'][app]
    rows = []
    for i, name in enumerate(control_resources(app_dir), 1):
        suffix = name.split('*', 1)[1]
        if suffix in LISTS:
            lst, multiple = LISTS[suffix]
            rows.append(selection(i, name, t['list'][lst], lst, multiple, t))
        else:
            label = LABELS[suffix][0 if t['lang'] == 'en' else 1]
            rows.append(field(i, name, label))
    body = [
        head(t, title),
        '<body>',
        '<header class="krv-head"><img src="/image/{0}" alt="" width="48" height="48">'.format(icon),
        '<h1>{0}</h1></header>'.format(title),
        '<p class="krv-scope">{0} <strong id="krv-object"></strong></p>'.format(
            t[level].format(t['name'][app])),
        '<p class="krv-note">{0}</p>'.format(t['note']),
        '<p class="krv-status" role="status"><!--"KRV_SUB_STATUS"--></p>',
        '<form id="krv-prefs" method="post" action="{0}">'.format(t['cgi']),
        '<!--"KRV_SUB_HIDDEN"-->',
        '<input type="hidden" name="KRV_TAG_VERIFY" value="YES">',
        '<input type="hidden" name="KRV_TAG_VERSION" value="KRV_SUB_VERSION">',
        '<table class="krv-prefs">',
        '<caption>{0}</caption>'.format(t['caption']),
        '<thead><tr><th scope="col">{0}</th><th scope="col">{1}</th></tr></thead>'.format(
            t['pref'], t['value']),
        '<tbody>',
    ] + rows + [
        '</tbody>',
        '</table>',
        '<datalist id="krv-default"><option value="DEFAULT"><option value="true">'
        '<option value="false"></datalist>',
        '<p class="krv-buttons"><button type="submit" formaction="{0}">{1}</button> '
        '<button type="submit">{2}</button> '
        '<a href="{3}">{4}</a></p>'.format(t['save_cgi'], t['save'], t['refresh'], t['start'],
                                           t['back']),
        '</form>',
        '<p class="krv-foot">{0} {1}: <!--"KRV_SUB_SERVER"--></p>'.format(t['product'], t['server']),
        SCRIPT,
        '</body>',
        '</html>',
    ]
    return '\n'.join(body) + '\n'


def error_page(kind, t):
    diag = ''
    if kind == 'error2':
        diag = '\n'.join([
            '<h2>{0}: <!--"KRV_SUB_DIAG_ID"--></h2>'.format(t['detail']),
            '<div class="krv-l1"><!--"KRV_SUB_DIAG_L1"--></div>',
            '<div class="krv-l2"><!--"KRV_SUB_DIAG_L2"--></div>', ''])
    return '\n'.join([
        head(t, '{0}: {1}'.format(t['product'], t['error'])),
        '<body class="krv-error">',
        '<header class="krv-head"><img src="/image/error.svg" alt="" width="48" height="48">',
        '<h1>{0} <!--"KRV_SUB_ESCAPE_ID"--></h1></header>'.format(t['error']),
        '<div class="krv-l1"><!--"KRV_SUB_ESCAPE_L1"--></div>',
        '<div class="krv-l2"><!--"KRV_SUB_ESCAPE_L2"--></div>',
        diag + '<form method="post" action="{0}">'.format(t['cgi']),
        '<!--"KRV_SUB_HIDDEN"-->',
        '</form>',
        '<p>{0} <a href="{1}">{2}</a></p>'.format(t['errhint'], t['start'], t['back']),
        '<p class="krv-foot">{0} {1}: <!--"KRV_SUB_SERVER"--></p>'.format(t['product'], t['server']),
        '</body>',
        '</html>']) + '\n'


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-pages.py OUTPUT_DIR')
    for lang, t in LANGS.items():
        out = os.path.join(sys.argv[1], lang)
        os.makedirs(out, exist_ok=True)
        files = {}
        for app, (_, stem, _) in APPS.items():
            for level in LEVELS:
                # "wmpref" + "s" and "navbrw" + "s" follow the same scheme as "kr5250" + "s".
                files['{0}{1}.htm'.format(stem, level)] = pref_page(app, level, t)
        for kind in ('error', 'error1', 'error2'):
            files[kind + '.htm'] = error_page(kind, t)
        for name, text in files.items():
            with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
                f.write(text)


if __name__ == '__main__':
    main()
