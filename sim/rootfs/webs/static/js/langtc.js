/* User interface texts: 繁體中文. */
var lang = "tc";
var langText = {
	"language": "繁體中文",
	"login": "登入",
	"password": "密碼",
	"save": "儲存",
	"reboot": "重新啟動",
	"wireless": "無線"
};
