/* User interface texts: 日本語. */
var lang = "jp";
var langText = {
	"language": "日本語",
	"login": "ログイン",
	"password": "パスワード",
	"save": "保存",
	"reboot": "再起動",
	"wireless": "無線"
};
